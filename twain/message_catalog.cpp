/*
 * Reads a compiled gettext catalogue from raw bytes into a hash from original text to decoded
 * translation, and answers lookups that fall back to the original. FromBytes finds the byte order
 * from the magic word, then uses Reader to walk the two offset tables entry by entry, keeping only
 * singular forms. After that it decodes every kept translation with the charset named in the
 * header entry. SaneText loads one fixed catalogue on its first call and translates through it
 * from then on.
 */
#include "twain/message_catalog.h"

#include <cstdint>
#include <optional>
#include <utility>
#include <vector>

#include <QFile>
#include <QStandardPaths>
#include <QStringDecoder>

namespace twain {

namespace {

// The magic word as read little-endian; the swapped value is the same word seen from a catalogue
// written in the other byte order.
constexpr uint32_t kMagic = 0x950412de;
constexpr uint32_t kMagicSwapped = 0xde120495;
// Shorter data is refused before any field is read; the fields used here lie at offsets 0 to 19.
constexpr qsizetype kHeaderSize = 28;

// Keeps only a reference to the data, so a Reader must not outlive the array it was given.
class Reader {
public:
    Reader(const QByteArray& data, bool bigEndian) : data_(data), bigEndian_(bigEndian) {}

    std::optional<uint32_t> Word(qsizetype at) const {
        // Also refuses data shorter than four bytes, because size - 4 is then negative.
        if (at < 0 || at > data_.size() - 4) return std::nullopt;
        const auto* p = reinterpret_cast<const uint8_t*>(data_.constData() + at);
        return bigEndian_ ? uint32_t(p[0]) << 24 | uint32_t(p[1]) << 16 | uint32_t(p[2]) << 8 | p[3]
                          : uint32_t(p[3]) << 24 | uint32_t(p[2]) << 16 | uint32_t(p[1]) << 8 | p[0];
    }

    // The string of entry `index` of the table at `table` (length, offset
    // pairs), without its closing zero byte.
    std::optional<QByteArray> String(uint32_t table, uint32_t index) const {
        const qsizetype at = qsizetype(table) + qsizetype(index) * 8;
        std::optional<uint32_t> length = Word(at), offset = Word(at + 4);
        // The string must end strictly before the end of the data, which leaves room for the zero
        // byte that follows it. The sums are done in qsizetype, so 32-bit offsets cannot wrap.
        if (!length || !offset || qsizetype(*offset) + qsizetype(*length) >= data_.size()) return std::nullopt;
        return data_.mid(qsizetype(*offset), qsizetype(*length));
    }

private:
    const QByteArray& data_;
    bool bigEndian_;
};

// The character set the catalogue's header names ("charset=UTF-8").
QByteArray CharsetOf(const QByteArray& header) {
    const QByteArray key = "charset=";
    const qsizetype at = header.indexOf(key);
    // A header that names no charset is taken as UTF-8.
    if (at < 0) return "UTF-8";
    qsizetype end = at + key.size();
    while (end < header.size() && header[end] != '\n' && header[end] != ';' && header[end] != ' ') ++end;
    // For "Content-Type: text/plain; charset=ISO-8859-1\n" the scan stops at the newline and gives
    // "ISO-8859-1".
    return header.mid(at + key.size(), end - at - key.size());
}

// The first of the zero-separated forms (the singular).
QByteArray FirstForm(const QByteArray& text) {
    // "file\0files" gives "file"; a text without a zero byte is returned whole.
    const qsizetype end = text.indexOf('\0');
    return end < 0 ? text : text.left(end);
}

}  // namespace

MessageCatalog MessageCatalog::FromBytes(const QByteArray& data) {
    MessageCatalog catalog;
    if (data.size() < kHeaderSize) return catalog;
    const std::optional<uint32_t> magic = Reader(data, false).Word(0);
    if (magic != kMagic && magic != kMagicSwapped) return catalog;
    const Reader read(data, magic == kMagicSwapped);
    const std::optional<uint32_t> revision = read.Word(4), count = read.Word(8);
    const std::optional<uint32_t> originals = read.Word(12), translations = read.Word(16);
    // Only major revisions 0 and 1 are accepted: 0x00010001 shifts to 1 and passes, while
    // 0x00020000 shifts to 2 and is refused.
    if (!revision || *revision >> 16 > 1 || !count || !originals || !translations) return catalog;
    // Every entry first: a catalogue with a broken entry is not used at all.
    std::vector<std::pair<QByteArray, QByteArray>> entries;
    QByteArray header;
    for (uint32_t i = 0; i < *count; ++i) {
        std::optional<QByteArray> original = read.String(*originals, i);
        std::optional<QByteArray> translation = read.String(*translations, i);
        if (!original || !translation) return catalog;
        // The entry with an empty original carries the header; if there are several, the last one
        // wins.
        if (original->isEmpty()) {
            header = *translation;
            continue;
        }
        // Plural forms: the singular of each side; texts with a context
        // (context, 0x04, text) are not the backends' option texts.
        if (original->contains('\x04')) continue;
        const QByteArray translated = FirstForm(*translation);
        // An empty translation is not stored, so Translate falls back to the original for that
        // text.
        if (!translated.isEmpty()) entries.emplace_back(FirstForm(*original), translated);
    }
    QStringDecoder decode(CharsetOf(header).constData());
    // An empty or unknown charset name gives an invalid decoder, so UTF-8 is used instead.
    if (!decode.isValid()) decode = QStringDecoder(QStringDecoder::Utf8);
    for (const auto& [original, translated] : entries) {
        QString text = decode.decode(translated);
        // A translation that fails to decode is dropped. Equal originals replace each other, so
        // the last one stays.
        if (!decode.hasError()) catalog.texts_.insert(original, text);
        // Clears any error or partial sequence so that one bad entry does not affect the next.
        decode.resetState();
    }
    return catalog;
}

MessageCatalog MessageCatalog::Load(const QString& path) {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) return {};
    return FromBytes(file.readAll());
}

QString MessageCatalog::Translate(const QByteArray& original) const {
    auto it = texts_.constFind(original);
    return it != texts_.constEnd() ? *it : QString::fromUtf8(original);
}

QString SaneText(const std::string& text) {
    // The catalogue is found and loaded only once, on the first call. If no file is found, every
    // text stays untranslated.
    static const MessageCatalog catalog = MessageCatalog::Load(QStandardPaths::locate(
        QStandardPaths::GenericDataLocation, QStringLiteral("locale/zh_CN/LC_MESSAGES/sane-backends.mo")));
    return catalog.Translate(QByteArray::fromStdString(text));
}

}  // namespace twain
