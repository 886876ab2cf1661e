#include "platform/wording.h"

namespace qb::platform::wording {

const char* dataLockedToAccount() {
    return "Practice data on this PC is encrypted and unlocked only for this Windows account.";
}

const char* startFailure() { return "Unable to open local practice data. Check Windows folder access and restart."; }

const char* keyRecoveryExplanation() {
    return "This practice data is encrypted, and this Windows account cannot unlock it. Enter the recovery key your "
           "administrator saved when the practice was set up.";
}

const char* keyNotProtected() { return "Windows could not protect the database key."; }

const char* keyNotUnlocked() { return "Windows could not unlock the database key for this user."; }

const char* programFolderLocked() {
    return "Quillbrook is installed in a folder this Windows account cannot change. Reinstall it under your user "
           "profile, or ask "
           "IT to update it.";
}

}  // namespace qb::platform::wording
