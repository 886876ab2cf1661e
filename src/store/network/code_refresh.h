#pragma once

#include "store/network/http_get.h"

#include <QObject>
#include <QString>
#include <functional>

namespace qb {

class Store;

// As the store's Completion, with whether a new edition was installed when the failure is null.
using RefreshDone = std::function<void(std::exception_ptr failure, bool installed)>;

// Downloads the catalogue service's current release and installs it with Store::install. Installed is true
// for a new edition and false when the installed catalogue is already current. The failures: UserError (a refusal,
// "Release too large." among them), FormatError, ConnectionFailure, TimeOut, HttpError, NetworkError or DatabaseError.
// Done runs once, from the event loop, unless the context is destroyed first, which abandons the download and installs
// nothing.
void refreshCodes(Store& store, const QString& base, const QString& token, QObject* context, RefreshDone done,
                  HttpLimits limits = {});

}  // namespace qb
