/*
 * Encodes and decodes the framed messages between the editor and its host process. Writer appends
 * native-order 32-bit words, length-prefixed bytes and texts to a buffer. Reader takes the same
 * values back out of one received body and advances a cursor that never passes the end. The
 * Put/Get pairs write and read options, devices and parameters in matching field order.
 * SendMessage and ReceiveMessage move one length-prefixed body over a socket.
 */
#include "twain/sane_wire.h"

#include <sys/socket.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

namespace twain::wire {

namespace {

constexpr uint32_t kNullText = 0xFFFFFFFFu;

bool ReadExactly(int fd, char* data, size_t size, const WaitReadable& wait) {
    while (size > 0) {
        // The wait comes before every read, so a caller's timeout applies to each chunk, not only
        // the first.
        if (wait && !wait(fd)) return false;
        ssize_t n = ::read(fd, data, size);
        if (n < 0 && errno == EINTR) continue;
        // Zero means the peer closed the socket mid-message; a partial message counts as a
        // failure.
        if (n <= 0) return false;
        data += n;
        size -= size_t(n);
    }
    return true;
}

}  // namespace

Writer& Writer::U32(uint32_t v) {
    // Raw bytes in host order; the reader relies on both ends sharing that order.
    data_.append(reinterpret_cast<const char*>(&v), sizeof v);
    return *this;
}

Writer& Writer::Bytes(const void* data, size_t size) {
    U32(uint32_t(size));
    if (size) data_.append(static_cast<const char*>(data), size);
    return *this;
}

Writer& Writer::Text(const char* text) {
    // A null pointer is sent as the marker length with no bytes, which is how the reader tells it
    // apart from "".
    if (!text) return U32(kNullText);
    return Bytes(text, std::strlen(text));
}

bool Reader::U32(uint32_t* v) {
    // at_ never passes the size, so this subtraction cannot wrap.
    if (data_.size() - at_ < sizeof *v) return false;
    std::memcpy(v, data_.data() + at_, sizeof *v);
    at_ += sizeof *v;
    return true;
}

bool Reader::I32(int32_t* v) {
    uint32_t u = 0;
    if (!U32(&u)) return false;
    *v = int32_t(u);
    return true;
}

bool Reader::Bytes(std::string* out, uint32_t max) {
    uint32_t size = 0;
    // The declared size is checked against max before the remaining bytes, so an oversized claim
    // fails without any copy.
    if (!U32(&size) || size > max || data_.size() - at_ < size) return false;
    out->assign(data_, at_, size);
    at_ += size;
    return true;
}

bool Reader::Text(std::string* out, bool* isNull) {
    uint32_t size = 0;
    if (!U32(&size)) return false;
    *isNull = size == kNullText;
    if (*isNull) {
        out->clear();
        return true;
    }
    // Texts have no limit of their own; their length is bounded only by what is left of the
    // message.
    if (data_.size() - at_ < size) return false;
    out->assign(data_, at_, size);
    at_ += size;
    return true;
}

void PutOption(Writer& w, const SANE_Option_Descriptor& d) {
    w.Text(d.name).Text(d.title).Text(d.desc);
    w.U32(d.type).U32(d.unit).I32(d.size).I32(d.cap).U32(d.constraint_type);
    switch (d.constraint_type) {
    case SANE_CONSTRAINT_STRING_LIST: {
        uint32_t count = 0;
        // Counts up to the list's null terminator; a null list is sent as count 0.
        for (const SANE_String_Const* s = d.constraint.string_list; s && *s; ++s) ++count;
        w.U32(count);
        for (uint32_t i = 0; i < count; ++i) w.Text(d.constraint.string_list[i]);
        break;
    }
    case SANE_CONSTRAINT_WORD_LIST: {
        const SANE_Word* list = d.constraint.word_list;
        // Word lists hold their count in element 0: {3, 75, 150, 300} sends 3, then 75, 150 and
        // 300.
        const uint32_t count = list && list[0] > 0 ? uint32_t(list[0]) : 0;
        w.U32(count);
        for (uint32_t i = 1; i <= count; ++i) w.I32(list[i]);
        break;
    }
    case SANE_CONSTRAINT_RANGE: {
        const SANE_Range* range = d.constraint.range;
        // A 1 or 0 flag says whether range values follow, so a null range can be sent.
        w.U32(range ? 1 : 0);
        if (range) w.I32(range->min).I32(range->max).I32(range->quant);
        break;
    }
    default:
        break;
    }
}

bool GetOption(Reader& r, OwnedOption* o) {
    bool nullName = false, nullTitle = false, nullDesc = false;
    uint32_t type = 0, unit = 0, constraint = 0;
    SANE_Option_Descriptor& d = o->descriptor;
    // Clears the descriptor first, so a range that is absent stays null and no earlier pointers
    // remain.
    d = {};
    if (!r.Text(&o->name, &nullName) || !r.Text(&o->title, &nullTitle) || !r.Text(&o->desc, &nullDesc) ||
        !r.U32(&type) || !r.U32(&unit) || !r.I32(&d.size) || !r.I32(&d.cap) || !r.U32(&constraint))
        return false;
    // Enum values past the last known constant are refused before they are cast.
    if (type > SANE_TYPE_GROUP || unit > SANE_UNIT_MICROSECOND || constraint > SANE_CONSTRAINT_STRING_LIST ||
        d.size < 0 || uint32_t(d.size) > kMaxValue)
        return false;
    d.type = SANE_Value_Type(type);
    d.unit = SANE_Unit(unit);
    d.constraint_type = SANE_Constraint_Type(constraint);
    // These pointers refer to strings inside o, so they stay valid only while o is neither moved
    // nor refilled.
    d.name = nullName ? nullptr : o->name.c_str();
    d.title = nullTitle ? nullptr : o->title.c_str();
    d.desc = nullDesc ? nullptr : o->desc.c_str();
    uint32_t count = 0;
    switch (d.constraint_type) {
    case SANE_CONSTRAINT_STRING_LIST: {
        if (!r.U32(&count) || count > kMaxList) return false;
        o->strings.assign(count, {});
        for (std::string& s : o->strings) {
            bool isNull = false;
            // A null entry would end the list early on the receiving side, so it is refused.
            if (!r.Text(&s, &isNull) || isNull) return false;
        }
        o->stringList.clear();
        for (const std::string& s : o->strings) o->stringList.push_back(s.c_str());
        o->stringList.push_back(nullptr);
        d.constraint.string_list = o->stringList.data();
        break;
    }
    case SANE_CONSTRAINT_WORD_LIST: {
        if (!r.U32(&count) || count > kMaxList) return false;
        // Fills every slot with count so that element 0 holds it; the loop then overwrites slots 1
        // to count.
        o->wordList.assign(count + 1, SANE_Word(count));
        for (uint32_t i = 1; i <= count; ++i)
            if (!r.I32(&o->wordList[i])) return false;
        d.constraint.word_list = o->wordList.data();
        break;
    }
    case SANE_CONSTRAINT_RANGE: {
        if (!r.U32(&count) || count > 1) return false;
        if (count == 1) {
            if (!r.I32(&o->range.min) || !r.I32(&o->range.max) || !r.I32(&o->range.quant)) return false;
            d.constraint.range = &o->range;
        }
        break;
    }
    default:
        break;
    }
    return true;
}

void PutDevice(Writer& w, const SANE_Device& d) { w.Text(d.name).Text(d.vendor).Text(d.model).Text(d.type); }

bool GetDevice(Reader& r, DeviceText* out) {
    bool isNull = false;
    // A null field is read back as an empty string.
    return r.Text(&out->name, &isNull) && r.Text(&out->vendor, &isNull) && r.Text(&out->model, &isNull) &&
           r.Text(&out->type, &isNull);
}

void PutParameters(Writer& w, const SANE_Parameters& p) {
    w.U32(p.format).I32(p.last_frame).I32(p.bytes_per_line).I32(p.pixels_per_line).I32(p.lines).I32(p.depth);
}

bool GetParameters(Reader& r, SANE_Parameters* p) {
    uint32_t format = 0;
    if (!r.U32(&format) || !r.I32(&p->last_frame) || !r.I32(&p->bytes_per_line) ||
        !r.I32(&p->pixels_per_line) || !r.I32(&p->lines) || !r.I32(&p->depth))
        return false;
    p->format = SANE_Frame(format);
    return true;
}

bool SendMessage(int fd, const std::string& body) {
    uint32_t size = uint32_t(body.size());
    // Prefix and body go into one buffer, so a partial send is simply continued by the loop.
    std::string message(reinterpret_cast<const char*>(&size), sizeof size);
    message += body;
    const char* data = message.data();
    size_t left = message.size();
    while (left > 0) {
        ssize_t n = ::send(fd, data, left, MSG_NOSIGNAL);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) return false;
        data += n;
        left -= size_t(n);
    }
    return true;
}

bool ReceiveMessage(int fd, std::string* body, const WaitReadable& wait) {
    uint32_t size = 0;
    // The size is checked against the limit before anything is allocated for the body.
    if (!ReadExactly(fd, reinterpret_cast<char*>(&size), sizeof size, wait) || size > kMaxMessage) return false;
    body->resize(size);
    return ReadExactly(fd, body->data(), size, wait);
}

}  // namespace twain::wire
