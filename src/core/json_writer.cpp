#include "json_writer.h"

#include <QJsonDocument>

namespace tessaro {

namespace {

// Most of what links carry is ASCII, which is copied without a temporary.
void appendUtf8(QByteArray &out, QStringView text) {
    const qsizetype start = out.size();
    out.resize(start + text.size());
    char *bytes = out.data() + start;
    for (qsizetype i = 0; i < text.size(); ++i) {
        const char16_t c = text[i].unicode();
        if (c >= 0x80) {
            out.truncate(start);
            out += text.toUtf8();
            return;
        }
        bytes[i] = char(c);
    }
}

} // namespace

void JsonWriter::separate() {
    if (needComma_) text_ += ',';
}

JsonWriter &JsonWriter::open(char bracket) {
    separate();
    text_ += bracket;
    needComma_ = false;
    return *this;
}

JsonWriter &JsonWriter::close(char bracket) {
    text_ += bracket;
    needComma_ = true;
    return *this;
}

JsonWriter &JsonWriter::key(const char *name) {
    separate();
    text_ += '"';
    text_ += name;
    text_ += "\":";
    needComma_ = false;
    return *this;
}

JsonWriter &JsonWriter::value(QStringView text) {
    static const char hex[] = "0123456789abcdef";
    separate();
    text_ += '"';
    qsizetype plain = 0; // start of the run that needs no escaping
    for (qsizetype i = 0; i < text.size(); ++i) {
        const char16_t c = text[i].unicode();
        if (c >= 0x20 && c != '"' && c != '\\') continue;
        appendUtf8(text_, text.mid(plain, i - plain));
        plain = i + 1;
        if (c < 0x20) {
            const char escape[] = {'\\', 'u', '0', '0', hex[c >> 4], hex[c & 0xF]};
            text_.append(escape, sizeof escape);
        } else {
            const char escape[] = {'\\', char(c)};
            text_.append(escape, sizeof escape);
        }
    }
    appendUtf8(text_, text.mid(plain));
    text_ += '"';
    needComma_ = true;
    return *this;
}

JsonWriter &JsonWriter::value(int number) {
    separate();
    text_ += QByteArray::number(number);
    needComma_ = true;
    return *this;
}

QJsonObject JsonWriter::object() const {
    return QJsonDocument::fromJson(text_).object();
}

} // namespace tessaro
