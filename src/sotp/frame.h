#pragma once
// Transport frames: 0x02 0x00 0x01, the cipher length L (32-bit little-endian), L enciphered
// bytes, 0x03. EncodeFrame enciphers and frames one message; FrameReader reassembles messages
// from stream bytes in any split and deciphers them. Pure functions over byte buffers, usable by
// both the client's receive loop and a server.
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

namespace sotp {

constexpr size_t kFrameHeaderBytes = 7;
// Largest cipher length accepted from the wire; a larger one means the stream is not ours.
constexpr uint32_t kMaxFrameCipherBytes = 1u << 20;

// The frame of one plaintext message; empty when the plaintext is empty or the key is unusable.
std::string EncodeFrame(std::string_view plaintext, std::string_view key);

class FrameReader {
 public:
  enum class Status {
    kNeedMore,  // no complete frame buffered
    kMessage,   // *plaintext holds the next message
    kDropped,   // a frame whose trailer was not 0x03, or a 7-byte header that was not a frame
                // start, was skipped; the stream goes on
    kBroken,    // a frame did not decipher or announced more than kMaxFrameCipherBytes: the
                // connection must end. Stays broken.
  };

  explicit FrameReader(std::string key) : key_(std::move(key)) {}

  // Appends received bytes.
  void Feed(const void* data, size_t length);
  // Takes the next event from the buffered bytes.
  Status Next(std::string* plaintext);
  // Bytes the next frame step still waits for (at least 1 when kNeedMore was returned).
  size_t Wanted() const;
  size_t Buffered() const { return buffer_.size() - consumed_; }

 private:
  std::string key_;
  std::string buffer_;
  size_t consumed_ = 0;
  bool broken_ = false;
};

}  // namespace sotp
