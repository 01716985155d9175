// The messages between the editor and its scanner host (kavolt-scan-host),
// the process that holds the scanner library.
//
// A message is its length (uint32) followed by that many bytes: an
// operation (uint32) and its arguments for a request, the results for a
// reply. Numbers are 32-bit in the machine's own order (both ends run on the
// same machine); a text is its length and its bytes, with a length of
// 0xFFFFFFFF for a null pointer. A reader that runs past the end of its
// message, or finds a length beyond the limits below, fails and the message
// is refused.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include <sane/sane.h>

namespace twain::wire {

enum class Op : uint32_t {
    Init = 1,
    Exit,
    GetDevices,
    Open,
    Close,
    GetOption,
    Control,
    GetParameters,
    Start,
    Read,
    Cancel,
};

// The largest message either side accepts, and the largest read asked for.
constexpr uint32_t kMaxMessage = 64u << 20;
constexpr uint32_t kMaxRead = 16u << 20;
// The largest option value and the longest list a descriptor may carry.
constexpr uint32_t kMaxValue = 1u << 20;
constexpr uint32_t kMaxList = 1u << 16;

class Writer {
public:
    explicit Writer(Op op) { U32(uint32_t(op)); }
    Writer() = default;
    Writer& U32(uint32_t v);
    Writer& I32(int32_t v) { return U32(uint32_t(v)); }
    Writer& Bytes(const void* data, size_t size);
    Writer& Text(const char* text);
    const std::string& Data() const { return data_; }

private:
    std::string data_;
};

class Reader {
public:
    explicit Reader(const std::string& data) : data_(data) {}
    bool U32(uint32_t* v);
    bool I32(int32_t* v);
    // At most `max` bytes.
    bool Bytes(std::string* out, uint32_t max);
    // A text; `isNull` tells a null pointer from an empty text.
    bool Text(std::string* out, bool* isNull);
    bool AtEnd() const { return at_ == data_.size(); }

private:
    const std::string& data_;
    size_t at_ = 0;
};

// A descriptor rebuilt from a message, holding everything it points to.
struct OwnedOption {
    SANE_Option_Descriptor descriptor{};
    std::string name, title, desc;
    std::vector<std::string> strings;
    std::vector<SANE_String_Const> stringList;  // null-terminated
    std::vector<SANE_Word> wordList;            // count first
    SANE_Range range{};
};

void PutOption(Writer& w, const SANE_Option_Descriptor& d);
// Refuses lists beyond kMaxList, sizes beyond kMaxValue and unknown kinds.
bool GetOption(Reader& r, OwnedOption* out);

struct DeviceText {
    std::string name, vendor, model, type;
};
void PutDevice(Writer& w, const SANE_Device& d);
bool GetDevice(Reader& r, DeviceText* out);

void PutParameters(Writer& w, const SANE_Parameters& p);
bool GetParameters(Reader& r, SANE_Parameters* p);

// Writes one whole message to a socket (never raising SIGPIPE); false when
// the other end is gone.
bool SendMessage(int fd, const std::string& body);
// Before each read of a message's bytes: true when the socket can be read,
// false to give up waiting.
using WaitReadable = std::function<bool(int fd)>;
// Reads one whole message; without `wait` as long as it takes. False when
// the other end is gone, the wait gave up or the message is refused.
bool ReceiveMessage(int fd, std::string* body, const WaitReadable& wait = {});

}  // namespace twain::wire
