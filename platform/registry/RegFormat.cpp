#include "platform/registry/RegFormat.h"

#include <charconv>
#include <vector>

namespace platform {
namespace {

constexpr std::string_view kUtf8Bom = "\xEF\xBB\xBF";
constexpr std::string_view kBlank = " \t\r";
constexpr std::size_t kHexLineWidth = 77;  // a continued hex line stays within 80 columns

std::string_view Trim(std::string_view s) {
  const std::size_t first = s.find_first_not_of(kBlank);
  if (first == std::string_view::npos) return {};
  return s.substr(first, s.find_last_not_of(kBlank) - first + 1);
}

std::string_view TrimLeft(std::string_view s) {
  const std::size_t first = s.find_first_not_of(kBlank);
  return first == std::string_view::npos ? std::string_view{} : s.substr(first);
}

bool ParseHex(std::string_view digits, std::size_t maxDigits, std::uint32_t& out) {
  if (digits.empty() || digits.size() > maxDigits) return false;
  const auto [end, ec] = std::from_chars(digits.data(), digits.data() + digits.size(), out, 16);
  return ec == std::errc{} && end == digits.data() + digits.size();
}

// Reads a quoted text at the front of s; consumes it, closing quote included.
std::optional<std::string> ReadQuoted(std::string_view& s, std::string& why) {
  std::string out;
  for (std::size_t i = 1; i < s.size(); ++i) {
    if (s[i] == '"') {
      s.remove_prefix(i + 1);
      return out;
    }
    if (s[i] == '\\') {
      if (i + 1 == s.size() || (s[i + 1] != '\\' && s[i + 1] != '"')) {
        why = "only \\\\ and \\\" may follow a backslash in quoted text";
        return std::nullopt;
      }
      ++i;
    }
    out += s[i];
  }
  why = "missing closing quote";
  return std::nullopt;
}

std::optional<std::vector<std::uint8_t>> ReadHexList(std::string_view list) {
  std::vector<std::uint8_t> bytes;
  if (Trim(list).empty()) return bytes;
  while (true) {
    const std::size_t comma = list.find(',');
    std::uint32_t byte = 0;
    if (!ParseHex(Trim(list.substr(0, comma)), 2, byte)) return std::nullopt;
    bytes.push_back(static_cast<std::uint8_t>(byte));
    if (comma == std::string_view::npos) return bytes;
    list.remove_prefix(comma + 1);
  }
}

class Parser {
 public:
  explicit Parser(std::string_view text) {
    if (text.starts_with(kUtf8Bom)) text.remove_prefix(kUtf8Bom.size());
    for (std::size_t start = 0; start <= text.size();) {
      const std::size_t end = std::min(text.find('\n', start), text.size());
      lines_.push_back(text.substr(start, end - start));
      start = end + 1;
    }
  }

  std::optional<RegKeys> Run(RegParseError& error) {
    for (next_ = 0; next_ < lines_.size();) {
      lineNo_ = static_cast<int>(next_ + 1);
      const std::string_view line = Trim(lines_[next_++]);
      if (!Line(line)) {
        error = {lineNo_, why_};
        return std::nullopt;
      }
    }
    return std::move(keys_);
  }

 private:
  bool Fail(std::string why) {
    why_ = std::move(why);
    return false;
  }

  bool Line(std::string_view line) {
    if (line.find('\0') != std::string_view::npos) return Fail("NUL byte in the text");
    if (line.empty() || line.front() == ';') return true;
    if (!header_) {
      if (line != kRegHeader && line != "REGEDIT4")
        return Fail("expected \"" + std::string(kRegHeader) + "\" as the first line");
      header_ = true;
      return true;
    }
    if (line.front() == '[') return KeyLine(line);
    if (!key_) return Fail("value before the first [key]");
    return ValueLine(line);
  }

  bool KeyLine(std::string_view line) {
    if (line.back() != ']' || line.size() < 2) return Fail("expected ']' at the end of the key name");
    const std::string path = NormaliseKeyPath(line.substr(1, line.size() - 2));
    if (path.empty()) return Fail("empty key name");
    if (path.front() == '-') return Fail("key deletions ([-KEY]) are not supported");
    key_ = &keys_[path];
    return true;
  }

  bool ValueLine(std::string_view line) {
    static const std::string kExpected = "expected \"NAME\"=value";
    std::string name;
    if (line.front() == '@') {
      line.remove_prefix(1);
    } else if (line.front() == '"') {
      auto quoted = ReadQuoted(line, why_);
      if (!quoted) return false;
      name = std::move(*quoted);
    } else {
      return Fail(kExpected);
    }
    line = TrimLeft(line);
    if (line.empty() || line.front() != '=') return Fail(kExpected);
    line = TrimLeft(line.substr(1));

    RegValue value;
    if (line.starts_with('"')) {
      value.type = RegType::Sz;
      auto text = ReadQuoted(line, why_);
      if (!text) return false;
      if (!Trim(line).empty()) return Fail("unexpected text after the closing quote");
      value.text = std::move(*text);
    } else if (line.starts_with("dword:")) {
      value.type = RegType::Dword;
      if (!ParseHex(line.substr(6), 8, value.dword)) return Fail("expected dword: and 1 to 8 hex digits");
    } else if (line.starts_with("hex")) {
      value.type = RegType::Binary;
      if (!HexValue(line.substr(3), value)) return false;
    } else if (line == "-") {
      return Fail("value deletions (=-) are not supported");
    } else {
      return Fail("unknown value type (expected \"text\", dword:, hex: or hex(N):)");
    }
    key_->insert_or_assign(std::move(name), std::move(value));
    return true;
  }

  // After "hex": an optional "(N)" type, a colon, and bytes that may go on
  // over following lines while a line ends with a backslash.
  bool HexValue(std::string_view rest, RegValue& value) {
    if (rest.starts_with('(')) {
      const std::size_t close = rest.find(')');
      if (close == std::string_view::npos || !ParseHex(rest.substr(1, close - 1), 8, value.rawType))
        return Fail("expected hex(N): with N a hex type number");
      rest.remove_prefix(close + 1);
    }
    if (!rest.starts_with(':')) return Fail("expected ':' after hex");
    std::string list(rest.substr(1));
    while (!list.empty() && list.back() == '\\') {
      list.pop_back();
      if (next_ == lines_.size()) return Fail("hex list continues past the end of the file");
      const std::string_view more = Trim(lines_[next_++]);
      if (more.find('\0') != std::string_view::npos) return Fail("NUL byte in the text");
      list += more;
    }
    auto bytes = ReadHexList(list);
    if (!bytes) return Fail("expected hex bytes separated by commas");
    value.data = std::move(*bytes);
    return true;
  }

  std::vector<std::string_view> lines_;
  std::size_t next_ = 0;
  int lineNo_ = 0;
  bool header_ = false;
  RegKeys keys_;
  RegKey* key_ = nullptr;
  std::string why_;
};

std::string Quote(std::string_view text) {
  std::string out = "\"";
  for (char c : text) {
    if (c == '\\' || c == '"') out += '\\';
    out += c;
  }
  return out + '"';
}

std::string HexDigits(std::uint32_t value, int width) {
  static constexpr char kDigits[] = "0123456789abcdef";
  std::string out;
  do {
    out.insert(out.begin(), kDigits[value & 15]);
    value >>= 4;
  } while (value != 0 || static_cast<int>(out.size()) < width);
  return out;
}

void AppendValue(std::string& out, const std::string& name, const RegValue& value) {
  const std::size_t lineStart = out.size();
  out += name.empty() ? "@" : Quote(name);
  out += '=';
  switch (value.type) {
    case RegType::Sz: out += Quote(value.text); break;
    case RegType::Dword: out += "dword:" + HexDigits(value.dword, 8); break;
    case RegType::Binary: {
      out += value.rawType == kRegBinary ? "hex:" : "hex(" + HexDigits(value.rawType, 1) + "):";
      std::size_t column = out.size() - lineStart;
      for (std::size_t i = 0; i < value.data.size(); ++i) {
        if (i > 0) {
          out += ',';
          ++column;
          if (column + 3 > kHexLineWidth) {
            out += "\\\n  ";
            column = 2;
          }
        }
        out += HexDigits(value.data[i], 2);
        column += 2;
      }
      break;
    }
  }
  out += '\n';
}

}  // namespace

std::optional<RegKeys> ParseReg(std::string_view text, RegParseError& error) {
  if (text.starts_with("\xFF\xFE") || text.starts_with("\xFE\xFF")) {
    error = {1, "UTF-16 text is not supported: save the file as UTF-8"};
    return std::nullopt;
  }
  return Parser(text).Run(error);
}

std::string FormatReg(const RegKeys& keys) {
  std::string out = std::string(kRegHeader) + "\n\n";
  for (const auto& [path, values] : keys) {
    out += '[' + path + "]\n";
    for (const auto& [name, value] : values) AppendValue(out, name, value);
    out += '\n';
  }
  return out;
}

bool FitsRegText(std::string_view text) { return text.find_first_of(std::string_view("\n\0", 2)) == std::string_view::npos; }

}  // namespace platform
