#pragma once

#include "update/update_info.h"

#include <QByteArray>
#include <QString>
#include <QUrl>
#include <optional>

namespace qb {

// Reads the update feed's manifest, once its signature has been proven: the release it offers beyond
// currentVersion, with the archive's address resolved against base, or nothing when it offers none newer.
// Raises UpdateException "The update feed format is not supported." for a manifest of another shape, the user
// error "Malformed release notes." and InvalidArgument for text that is not JSON or notes that are not objects.
std::optional<UpdateInfo> readFeedManifest(const QByteArray& manifest, const QUrl& base, const QString& channel,
                                           const QString& currentVersion);

}  // namespace qb
