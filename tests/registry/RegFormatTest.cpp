// The .reg text form: what is written, what is read back, what is refused.
#include <gtest/gtest.h>

#include "platform/registry/RegFormat.h"

namespace platform {
namespace {

using namespace std::string_literals;

RegValue Sz(std::string text) { return {RegType::Sz, std::move(text)}; }
RegValue Dword(std::uint32_t v) { return {RegType::Dword, "", v}; }
RegValue Raw(std::vector<std::uint8_t> bytes, std::uint32_t type = kRegBinary) {
  return {RegType::Binary, "", 0, std::move(bytes), type};
}

RegKeys Parse(std::string_view text) {
  RegParseError error;
  auto keys = ParseReg(text, error);
  EXPECT_TRUE(keys) << "line " << error.line << ": " << error.message;
  return keys.value_or(RegKeys{});
}

TEST(RegFormat, WritesWhatARegistryEditorImports) {
  RegKeys keys;
  RegKey& key = keys["HKEY_CURRENT_USER\\Software\\Tolvane2"];
  key["SEL_ANIMAL"] = Dword(0);
  key["SEL_OUTPUT"] = Dword(0xffffffff);
  key["Path"] = Sz("C:\\Temp\\\"x\"");
  key["Blob"] = Raw({0x01, 0xab, 0xff});
  key[""] = Sz("default");
  keys["HKEY_CURRENT_USER\\Software\\Empty"];
  EXPECT_EQ(FormatReg(keys),
            "Windows Registry Editor Version 5.00\n"
            "\n"
            "[HKEY_CURRENT_USER\\Software\\Empty]\n"
            "\n"
            "[HKEY_CURRENT_USER\\Software\\Tolvane2]\n"
            "@=\"default\"\n"
            "\"Blob\"=hex:01,ab,ff\n"
            "\"Path\"=\"C:\\\\Temp\\\\\\\"x\\\"\"\n"
            "\"SEL_ANIMAL\"=dword:00000000\n"
            "\"SEL_OUTPUT\"=dword:ffffffff\n"
            "\n");
  EXPECT_EQ(FormatReg({}), "Windows Registry Editor Version 5.00\n\n");
}

TEST(RegFormat, LongHexListsAreContinuedAndReadBack) {
  RegKeys keys;
  std::vector<std::uint8_t> bytes(200);
  for (std::size_t i = 0; i < bytes.size(); ++i) bytes[i] = static_cast<std::uint8_t>(i * 7);
  keys["HKEY_CURRENT_USER\\K"]["Blob"] = Raw(bytes);
  keys["HKEY_CURRENT_USER\\K"]["Qword"] = Raw(bytes, 0xb);
  const std::string text = FormatReg(keys);
  std::size_t lines = 0;
  for (std::size_t start = 0, end; (end = text.find('\n', start)) != std::string::npos; start = end + 1, ++lines) {
    const std::string_view line(text.data() + start, end - start);
    EXPECT_LE(line.size(), 80u) << line;
  }
  EXPECT_GT(lines, 12u);
  EXPECT_NE(text.find(",\\\n  "), std::string::npos);
  EXPECT_NE(text.find("\"Qword\"=hex(b):00,07,0e,"), std::string::npos);
  EXPECT_EQ(Parse(text), keys);
}

TEST(RegFormat, RoundTripOfEveryKindOfValue) {
  RegKeys keys;
  RegKey& key = keys["HKEY_CURRENT_USER\\Software\\Tolvane2"];
  key["SEL_ANIMAL"] = Dword(2);
  key["SEL_CHTIME"] = Dword(0xffffffff);
  key["text"] = Sz("a \\\\ b \" c ; d ] [x] \xe0\xb8\x97\xe0\xb8\xaa");
  key["empty text"] = Sz("");
  key["quote\"and\\slash"] = Sz("\\");
  key[""] = Dword(7);
  key["bytes"] = Raw({0, 1, 2, 0xfe});
  key["no bytes"] = Raw({});
  key["expand"] = Raw({'%', 0, 'x', 0}, 2);
  keys["HKEY_CURRENT_USER\\Software\\Other Program\\Sub key ]"]["x"] = Sz("y");
  keys["HKEY_LOCAL_MACHINE\\Whatever"];
  EXPECT_EQ(Parse(FormatReg(keys)), keys);
}

TEST(RegFormat, ReadsHandEditedAndWindowsStyleText) {
  const std::string text =
      "\xEF\xBB\xBF"
      "; written by hand\r\n"
      "\r\n"
      "REGEDIT4\r\n"
      "\r\n"
      "[HKEY_CURRENT_USER\\\\Software\\Tolvane2\\]\r\n"
      "  ; a comment\r\n"
      "\"SEL_ANIMAL\" = dword:1\r\n"
      "\"Blob\"=hex:01,02,\\\r\n"
      "  03, 4 ,\\\r\n"
      "  ff\r\n"
      "\"Twice\"=dword:00000001\r\n"
      "\"TWICE\"=dword:00000002\t \r\n"
      "[hkey_current_user\\software\\tolvane2]\r\n"
      "@=\"default\"\r\n"
      "\"Types\"=hex(4):78,56,34,12";  // no line end at the end of the file
  RegKeys expected;
  RegKey& key = expected["HKEY_CURRENT_USER\\Software\\Tolvane2"];
  key["SEL_ANIMAL"] = Dword(1);
  key["Blob"] = Raw({1, 2, 3, 4, 0xff});
  key["Twice"] = Dword(2);
  key[""] = Sz("default");
  key["Types"] = Raw({0x78, 0x56, 0x34, 0x12}, kRegDword);
  const RegKeys keys = Parse(text);
  EXPECT_EQ(keys, expected);
  ASSERT_EQ(keys.size(), 1u);
  EXPECT_EQ(keys.begin()->first, "HKEY_CURRENT_USER\\Software\\Tolvane2");  // first spelling kept
  EXPECT_EQ(Parse(""), RegKeys{});
  EXPECT_EQ(Parse("; nothing yet\n\n"), RegKeys{});
}

struct BadText {
  std::string text;
  int line;
  const char* message;
};

TEST(RegFormat, RefusesTextItCannotReadWithLineAndReason) {
  const std::string hdr = "Windows Registry Editor Version 5.00\n\n";
  const BadText cases[] = {
      {"[HKEY_CURRENT_USER\\K]\n", 1, "expected \"Windows Registry Editor Version 5.00\" as the first line"},
      {"Windows Registry Editor Version 4.00\n", 1, "expected \"Windows Registry Editor Version 5.00\" as the first line"},
      {"\xFF\xFE" "W\0i\0"s, 1, "UTF-16 text is not supported: save the file as UTF-8"},
  };
  const BadText afterHeader[] = {
      {"\"V\"=dword:1\n", 3, "value before the first [key]"},
      {"[K]\nV=dword:1\n", 4, "expected \"NAME\"=value"},
      {"[K]\n\"V\"dword:1\n", 4, "expected \"NAME\"=value"},
      {"[K]\n\"V=dword:1\n", 4, "missing closing quote"},
      {"[K]\n\"V\"=\"a\\nb\"\n", 4, "only \\\\ and \\\" may follow a backslash in quoted text"},
      {"[K]\n\"V\"=\"ab\" x\n", 4, "unexpected text after the closing quote"},
      {"[K]\n\"V\"=dword:123456789\n", 4, "expected dword: and 1 to 8 hex digits"},
      {"[K]\n\"V\"=dword:-1\n", 4, "expected dword: and 1 to 8 hex digits"},
      {"[K]\n\"V\"=dword:\n", 4, "expected dword: and 1 to 8 hex digits"},
      {"[K]\n\"V\"=hex:01,,02\n", 4, "expected hex bytes separated by commas"},
      {"[K]\n\"V\"=hex:100\n", 4, "expected hex bytes separated by commas"},
      {"[K]\n\"V\"=hex:01,\n", 4, "expected hex bytes separated by commas"},
      {"[K]\n\"V\"=hex:01,\\", 4, "hex list continues past the end of the file"},
      {"[K]\n\"V\"=hex:01,\\\n\n", 4, "expected hex bytes separated by commas"},
      {"[K]\n\"V\"=hex(zz):01\n", 4, "expected hex(N): with N a hex type number"},
      {"[K]\n\"V\"=hex 01\n", 4, "expected ':' after hex"},
      {"[K]\n\"V\"=qword:1\n", 4, "unknown value type (expected \"text\", dword:, hex: or hex(N):)"},
      {"[K]\n\"V\"=-\n", 4, "value deletions (=-) are not supported"},
      {"[-K]\n", 3, "key deletions ([-KEY]) are not supported"},
      {"[K\n", 3, "expected ']' at the end of the key name"},
      {"[\\\\]\n", 3, "empty key name"},
      {"[K]\n\"A\"=\"x\0y\"\n"s, 4, "NUL byte in the text"},
  };
  auto check = [](const std::string& text, const BadText& c) {
    SCOPED_TRACE(text);
    RegParseError error;
    EXPECT_FALSE(ParseReg(text, error));
    EXPECT_EQ(error.line, c.line);
    EXPECT_EQ(error.message, c.message);
  };
  for (const BadText& c : cases) check(c.text, c);
  for (const BadText& c : afterHeader) check(hdr + c.text, c);
}

TEST(RegFormat, WhatCannotBeWritten) {
  EXPECT_TRUE(FitsRegText("a \\ \" ] [ \r ; b"));
  EXPECT_FALSE(FitsRegText("a\nb"));
  EXPECT_FALSE(FitsRegText("a\0b"s));
}

}  // namespace
}  // namespace platform
