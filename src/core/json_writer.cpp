#include "json_writer.h"

#include <QJsonDocument>

namespace tessaro {

void JsonWriter::separate() {
    if (needComma_) text_ += QLatin1Char(',');
}

JsonWriter &JsonWriter::open(char bracket) {
    separate();
    text_ += QLatin1Char(bracket);
    needComma_ = false;
    return *this;
}

JsonWriter &JsonWriter::close(char bracket) {
    text_ += QLatin1Char(bracket);
    needComma_ = true;
    return *this;
}

JsonWriter &JsonWriter::key(const char *name) {
    separate();
    text_ += QLatin1Char('"');
    text_ += QLatin1String(name);
    text_ += QLatin1String("\":");
    needComma_ = false;
    return *this;
}

JsonWriter &JsonWriter::value(QStringView text) {
    static const char hex[] = "0123456789abcdef";
    separate();
    text_ += QLatin1Char('"');
    qsizetype plain = 0; // start of the run that needs no escaping
    for (qsizetype i = 0; i < text.size(); ++i) {
        const char16_t c = text[i].unicode();
        if (c >= 0x20 && c != '"' && c != '\\') continue;
        text_ += text.mid(plain, i - plain);
        plain = i + 1;
        if (c < 0x20) {
            const char escape[] = {'\\', 'u', '0', '0', hex[c >> 4], hex[c & 0xF]};
            text_ += QLatin1String(escape, sizeof escape);
        } else {
            const char escape[] = {'\\', char(c)};
            text_ += QLatin1String(escape, sizeof escape);
        }
    }
    text_ += text.mid(plain);
    text_ += QLatin1Char('"');
    needComma_ = true;
    return *this;
}

JsonWriter &JsonWriter::value(int number) {
    separate();
    text_ += QString::number(number);
    needComma_ = true;
    return *this;
}

QJsonObject JsonWriter::object() const {
    return QJsonDocument::fromJson(text_.toUtf8()).object();
}

} // namespace tessaro
