#include "store/device_memory.h"

#include "store/errors.h"
#include "store/json_text.h"
#include "store/key_vault.h"
#include "store/platform_services.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QStringDecoder>
#include <algorithm>

namespace qb {

namespace {

const QString kHeader = QStringLiteral("quillbrook-device-v1\n");
// Far above the list of any workstation, so a link to an endless device or a huge file is refused unread.
constexpr qsizetype kMostFileBytes = 16 * 1024 * 1024;

bool sameName(const QString& a, const QString& b) { return a.toLower() == b.toLower(); }

std::vector<RememberedSignIn> othersThan(const std::vector<RememberedSignIn>& entries,
                                         const std::vector<QString>& usernames) {
    std::vector<RememberedSignIn> others;
    for (const RememberedSignIn& entry : entries)
        if (std::none_of(usernames.begin(), usernames.end(),
                         [&](const QString& name) { return sameName(entry.username, name); }))
            others.push_back(entry);
    return others;
}

std::vector<RememberedSignIn> parse(const QByteArray& json) {
    QJsonParseError error;
    const QJsonDocument document = QJsonDocument::fromJson(json, &error);
    if (error.error != QJsonParseError::NoError || !document.isArray()) return {};
    std::vector<RememberedSignIn> entries;
    for (const QJsonValue& item : document.array()) {
        const QJsonValue name = item.toObject().value(QStringLiteral("username"));
        const QJsonValue token = item.toObject().value(QStringLiteral("token"));
        if (!item.isObject() || !name.isString() || !token.isString()) return {};
        entries.push_back({token.toString(), name.toString()});
    }
    return entries;
}

}  // namespace

std::vector<RememberedSignIn> DeviceMemory::read() const {
    QByteArray plain;
    try {
        const std::optional<QByteArray> sealed = readSmallFile(path, kMostFileBytes);
        if (!sealed) return {};
        plain = KeyVault::_unprotect(*sealed);
    } catch (const Error&) {
        // Not a file of ours, refused by the protection service, or the service itself unavailable: the gate offers
        // the passphrase.
        return {};
    }
    // A byte-order mark is kept, so that text does not start with the header.
    QStringDecoder decoder(QStringDecoder::Utf8, QStringConverter::Flag::ConvertInitialBom);
    const QString text = decoder.decode(plain);
    if (decoder.hasError() || !text.startsWith(kHeader)) return {};
    return parse(text.mid(kHeader.size()).toUtf8());
}

void DeviceMemory::_write(const std::vector<RememberedSignIn>& entries) {
    // Written by hand because Qt's writer would put "token" before "username".
    QByteArray text = kHeader.toUtf8() + '[';
    for (size_t i = 0; i < entries.size(); ++i) {
        if (i > 0) text += ',';
        text += "{\"username\":" + jsonText(entries[i].username).toUtf8() +
                ",\"token\":" + jsonText(entries[i].token).toUtf8() + '}';
    }
    text += ']';
    writeFileAtomically(path, KeyVault::_protect(text));
}

void DeviceMemory::remember(const QString& username, const QString& token) {
    std::vector<RememberedSignIn> entries{{token, username}};
    const std::vector<RememberedSignIn> others = othersThan(read(), {username});
    entries.insert(entries.end(), others.begin(), others.end());
    _write(entries);
}

void DeviceMemory::forget(const QString& username) { forget(std::vector<QString>{username}); }

void DeviceMemory::forget(const std::vector<QString>& usernames) { _write(othersThan(read(), usernames)); }

void DeviceMemory::touch(const QString& username) {
    const std::vector<RememberedSignIn> current = read();
    auto first = std::find_if(current.begin(), current.end(),
                              [&](const RememberedSignIn& entry) { return sameName(entry.username, username); });
    if (first == current.end()) return;
    std::vector<RememberedSignIn> entries{*first};
    for (const RememberedSignIn& entry : current)
        if (!(entry == *first)) entries.push_back(entry);
    _write(entries);
}

}  // namespace qb
