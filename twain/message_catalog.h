// A compiled message catalogue (the .mo files of a gettext message domain):
// the translation of each original text. Only the singular forms are kept,
// texts with a context are left out.
#pragma once

#include <string>

#include <QByteArray>
#include <QHash>
#include <QString>

namespace twain {

class MessageCatalog {
public:
    // The catalogue in `data`; empty when the data is not a catalogue or
    // any of its entries lies outside it.
    static MessageCatalog FromBytes(const QByteArray& data);
    // The catalogue in the file; empty when it cannot be read.
    static MessageCatalog Load(const QString& path);

    bool IsEmpty() const { return texts_.isEmpty(); }
    // The translation of `original`, or `original` itself (as UTF-8) when the
    // catalogue has none.
    QString Translate(const QByteArray& original) const;

private:
    QHash<QByteArray, QString> texts_;
};

// The scanner library's own texts (its options' titles and descriptions) in
// Simplified Chinese, from the translations the library installs for its
// message domain "sane-backends"; a text without a translation stays as the
// backend gave it.
QString SaneText(const std::string& text);

}  // namespace twain
