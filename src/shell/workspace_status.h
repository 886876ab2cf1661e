#pragma once

#include <QString>
#include <functional>

namespace qb {

// Where the workspace's account and data-recovery flows write their outcome: the workspace status text.
using WorkspaceStatus = std::function<void(const QString& text)>;

}  // namespace qb
