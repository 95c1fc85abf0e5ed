// The component base: what a non-visual component of a window needs from its
// toolkit. An owner destroys what it owns; a component can be in the designing
// state (it lives in a visual designer) or the loading state (its properties are
// being read from a stored description); and a class may declare binary stream
// properties of its own, which a filer reads or writes after the published ones.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

namespace platform {

// Raised by TStream::ReadBuffer when the stream holds fewer bytes than asked.
class EReadError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

// A byte stream with read-exactly and write-exactly operations.
class TStream {
 public:
  virtual ~TStream() = default;
  // Reads up to count bytes; returns how many were read.
  virtual std::size_t Read(void* buffer, std::size_t count) = 0;
  virtual void Write(const void* buffer, std::size_t count) = 0;

  // Reads exactly count bytes, or throws EReadError("Stream read error").
  void ReadBuffer(void* buffer, std::size_t count);
  void WriteBuffer(const void* buffer, std::size_t count) { Write(buffer, count); }
};

// A stream over a growable block of memory.
class TMemoryStream : public TStream {
 public:
  TMemoryStream() = default;
  explicit TMemoryStream(std::vector<std::uint8_t> bytes) : bytes_(std::move(bytes)) {}

  std::size_t Read(void* buffer, std::size_t count) override;
  void Write(const void* buffer, std::size_t count) override;

  const std::vector<std::uint8_t>& Bytes() const { return bytes_; }
  std::size_t Position() const { return position_; }
  void Rewind() { position_ = 0; }

 private:
  std::vector<std::uint8_t> bytes_;
  std::size_t position_ = 0;
};

// What a class hands to DefineProperties: it declares each binary property
// with a reader, a writer and whether there is data to write.
class TFiler {
 public:
  using StreamProc = std::function<void(TStream&)>;
  virtual ~TFiler() = default;
  virtual void DefineBinaryProperty(const std::string& name, StreamProc reader, StreamProc writer,
                                    bool hasData) = 0;
};

class TComponent {
 public:
  explicit TComponent(TComponent* owner);
  virtual ~TComponent();
  TComponent(const TComponent&) = delete;
  TComponent& operator=(const TComponent&) = delete;

  TComponent* Owner() const { return owner_; }
  const std::string& Name() const { return name_; }
  void SetName(std::string name) { name_ = std::move(name); }

  // The component state. A component created while its owner is designing is
  // designing too.
  bool Designing() const { return designing_; }
  bool Loading() const { return loading_; }
  void SetDesigning(bool on) { designing_ = on; }
  void SetLoading(bool on) { loading_ = on; }

  // Hook through which a class declares stream properties of its own.
  virtual void DefineProperties(TFiler& filer);

  std::size_t ComponentCount() const { return owned_.size(); }
  TComponent* Components(std::size_t index) const { return owned_.at(index); }

 private:
  void Insert(TComponent* child) { owned_.push_back(child); }
  void Remove(TComponent* child);

  TComponent* owner_;
  std::string name_;
  bool designing_ = false;
  bool loading_ = false;
  std::vector<TComponent*> owned_;
};

}  // namespace platform
