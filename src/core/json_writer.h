#pragma once
// Writes compact JSON text in one buffer. Qt builds a parsed document several times faster than one
// assembled with QJsonObject::insert, which shows on subscriptions of many thousand links.

#include <QByteArray>
#include <QJsonObject>
#include <QStringView>

namespace tessaro {

class JsonWriter {
public:
    explicit JsonWriter(qsizetype expectedSize = 1024) { text_.reserve(expectedSize); }

    JsonWriter &beginObject() { return open('{'); }
    JsonWriter &endObject() { return close('}'); }
    JsonWriter &beginArray() { return open('['); }
    JsonWriter &endArray() { return close(']'); }

    JsonWriter &key(const char *name);
    JsonWriter &value(QStringView text);
    JsonWriter &value(int number);
    JsonWriter &field(const char *name, QStringView text) { return key(name).value(text); }
    JsonWriter &field(const char *name, int number) { return key(name).value(number); }

    // The object written so far (the writer must have closed it).
    QJsonObject object() const;

private:
    JsonWriter &open(char bracket);
    JsonWriter &close(char bracket);
    void separate();

    QByteArray text_; // UTF-8, the form the parser reads
    bool needComma_ = false;
};

} // namespace tessaro
