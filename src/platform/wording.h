#pragma once

// Sentences that name the operating system's own account and folder services, worded for the platform the
// program runs on. UTF-8.
namespace qb::platform::wording {

// The sign-in gate's footnote.
const char* dataLockedToAccount();
// The only sentence of the start-up failure screen.
const char* startFailure();
// Why the key-recovery screen asks for the recovery key.
const char* keyRecoveryExplanation();
// The data-protection service refused to protect, or to unprotect, the database key.
const char* keyNotProtected();
const char* keyNotUnlocked();
// An update cannot write into the program folder.
const char* programFolderLocked();

}  // namespace qb::platform::wording
