// The scanner library's translations: compiled message catalogues read
// (little- and big-endian, plural forms, other character sets), broken ones
// refused whole, and a text without a translation kept as it came.
#include <gtest/gtest.h>

#include <cstdint>
#include <utility>
#include <vector>

#include <QByteArray>
#include <QStringEncoder>

#include "twain/message_catalog.h"

namespace {

using twain::MessageCatalog;
using Entries = std::vector<std::pair<QByteArray, QByteArray>>;

// A catalogue as msgfmt lays it out: header, the two tables of (length,
// offset), then the texts, each closed by a zero byte.
QByteArray Catalog(const Entries& entries, bool bigEndian = false) {
    QByteArray data;
    // Appends one 32-bit word in the chosen byte order, e.g. 0x950412de as 95 04 12 de big-endian
    // or de 12 04 95 little-endian.
    auto word = [&](uint32_t w) {
        for (int i = 0; i < 4; ++i) data.append(char(bigEndian ? w >> (24 - 8 * i) : w >> (8 * i)));
    };
    const uint32_t n = uint32_t(entries.size());
    word(0x950412de);
    word(0);
    word(n);
    // The header is seven words, 28 bytes, so the originals' table starts right after it and the
    // translations' table n entries of 8 bytes later.
    word(28);
    word(28 + 8 * n);
    // A hash table of size 0, placed where the texts begin.
    word(0);
    word(28 + 16 * n);
    // Texts follow the header and both tables; with two entries they start at 28 + 32 = 60.
    uint32_t at = 28 + 16 * n;
    for (bool translated : {false, true})
        for (const auto& e : entries) {
            const QByteArray& text = translated ? e.second : e.first;
            word(uint32_t(text.size()));
            word(at);
            // The recorded length leaves out the closing zero byte, but the next text starts after
            // it.
            at += uint32_t(text.size()) + 1;
        }
    for (bool translated : {false, true})
        for (const auto& e : entries) data.append(translated ? e.second : e.first).append('\0');
    return data;
}

const QByteArray kHeader = "Content-Type: text/plain; charset=UTF-8\n";

TEST(MessageCatalogTest, TranslatesWhatItHasAndKeepsTheRest) {
    const Entries entries = {
        {"", kHeader},
        {"Scan mode", "扫描模式"},
        {QByteArray("Page\0Pages", 10), QByteArray("页\0页", 7)},
        {"menu\x04Scan mode", "菜单"},
        {"Untranslated", ""},
    };
    for (bool bigEndian : {false, true}) {
        SCOPED_TRACE(bigEndian ? "big-endian" : "little-endian");
        const MessageCatalog catalog = MessageCatalog::FromBytes(Catalog(entries, bigEndian));
        ASSERT_FALSE(catalog.IsEmpty());
        EXPECT_EQ(catalog.Translate("Scan mode"), QStringLiteral("扫描模式"));
        EXPECT_EQ(catalog.Translate("Page"), QStringLiteral("页"));
        EXPECT_EQ(catalog.Translate("Untranslated"), QStringLiteral("Untranslated"));
        EXPECT_EQ(catalog.Translate("Top-left x"), QStringLiteral("Top-left x"));
        EXPECT_EQ(catalog.Translate("menu"), QStringLiteral("menu"));
    }
}

TEST(MessageCatalogTest, ReadsTheCharacterSetItsHeaderNames) {
    const QByteArray gbk = QStringEncoder("GBK").encode(QStringLiteral("扫描模式"));
    const MessageCatalog catalog = MessageCatalog::FromBytes(
        Catalog({{"", "Content-Type: text/plain; charset=GBK\n"}, {"Scan mode", gbk}}));
    EXPECT_EQ(catalog.Translate("Scan mode"), QStringLiteral("扫描模式"));
}

TEST(MessageCatalogTest, ABrokenCatalogueIsNotUsed) {
    const QByteArray good = Catalog({{"", kHeader}, {"Scan mode", "扫描模式"}});
    struct Case {
        const char* what;
        QByteArray data;
    };
    QByteArray wrongMagic = good;
    wrongMagic[0] = 0;
    QByteArray laterRevision = good;
    // Byte 6 lies inside the little-endian revision word, making it 0x20000.
    laterRevision[6] = 2;
    QByteArray entryOutside = good;
    // Byte 59 is the top byte of that offset word, so the offset lands far past the end of the
    // file.
    entryOutside[28 + 16 + 8 + 7] = char(0x7f);  // the second translation's offset
    QByteArray tooManyEntries = good;
    // The low byte of the entry count becomes 255, while each table holds two entries.
    tooManyEntries[8] = char(0xff);
    const Case cases[] = {
        {"empty", {}},
        {"cut in the header", good.left(20)},
        {"cut in the texts", good.left(good.size() - 3)},
        {"wrong magic number", wrongMagic},
        {"later revision", laterRevision},
        {"entry outside the file", entryOutside},
        {"more entries than the tables hold", tooManyEntries},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const MessageCatalog catalog = MessageCatalog::FromBytes(c.data);
        EXPECT_TRUE(catalog.IsEmpty());
        EXPECT_EQ(catalog.Translate("Scan mode"), QStringLiteral("Scan mode"));
    }
    // A file that cannot be read gives an empty catalogue, like a broken one.
    EXPECT_TRUE(MessageCatalog::Load(QStringLiteral("/nonexistent/sane-backends.mo")).IsEmpty());
}

}  // namespace
