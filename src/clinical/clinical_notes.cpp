/*
 * Keeps the consultation note of an encounter: one draft that is overwritten on each save, then
 * signed versions that are only added to. Signing writes version 1 and deletes the draft; after
 * that saveNoteDraft refuses and amendNote adds versions 2, 3 and so on. Each change runs in a
 * transaction, so its checks and its writes belong together. The draft's version number and the
 * signed version numbers are separate counts.
 */
#include "clinical/clinical_store.h"

#include "store/permissions.h"
#include "store/text_length.h"

namespace qb {

namespace {

const QString kNoteLength = QStringLiteral("Enter a note of up to 20,000 characters.");

// The highest signed version, or 0 while the note is unsigned. The other methods use 0 as the test
// for unsigned.
std::int64_t signedVersion(Database& db, Id encounter) {
    return db
        .scalar(QStringLiteral("SELECT COALESCE(MAX(version),0) FROM note_versions WHERE encounter_id=?"), {encounter})
        .integer();
}

}  // namespace

// Also gives none once the note is signed, since signNote deletes the draft.
std::optional<Row> ClinicalStore::noteDraft(Id encounter) {
    if (const auto practice = _encounterPractice(encounter)) _store.requirePermission(permission::clinical, *practice);
    return _store.database.one(QStringLiteral("SELECT * FROM note_drafts WHERE encounter_id=?"), {encounter});
}

// Oldest first: the signed original has an empty reason, and each amendment after it carries its
// own.
Rows ClinicalStore::noteVersions(Id encounter) {
    if (const auto practice = _encounterPractice(encounter)) _store.requirePermission(permission::clinical, *practice);
    return _store.database.rows(QStringLiteral("SELECT * FROM note_versions WHERE encounter_id=? ORDER BY version"),
                                {encounter});
}

// Guards against two editors overwriting each other. If both saw version 3, the first save stores
// 4 and returns it; the second still passes 3, which no longer matches, and is refused. The caller
// must pass the returned number on its next save.
std::int64_t ClinicalStore::saveNoteDraft(Id encounter, const QString& text, std::int64_t seenVersion) {
    return _store.transaction([&] {
        _requireEncounter(encounter);
        if (signedVersion(_store.database, encounter) > 0)
            throw UserError(QStringLiteral("Signed notes are amended, not drafted."));
        const QString content = text.trimmed();
        // A draft may be empty, unlike a signed note, so a user can clear it. The length is
        // measured after trimming.
        if (!lengthWithin(content, 0, 20000)) throw UserError(kNoteLength);
        const std::int64_t stored =
            _store.database.scalar(QStringLiteral("SELECT version FROM note_drafts WHERE encounter_id=?"), {encounter})
                .integer();
        if (stored != seenVersion)
            throw UserError(QStringLiteral("This draft changed on another save. Reload the chart and try again."));
        // The encounter is the conflict key, so it has one draft row at most, and the text of
        // earlier saves is not kept.
        _store.database.run(QStringLiteral("INSERT INTO note_drafts(encounter_id,content,version,author,updated_at) "
                                           "VALUES(?1,?2,?3,?4,?5) ON CONFLICT(encounter_id) DO UPDATE SET "
                                           "content=?2,version=?3,author=?4,updated_at=?5"),
                            {encounter, content, stored + 1, _store.actor(), utcNow()});
        return stored + 1;
    });
}

// Signs the text passed in, not the stored draft, so the caller must hand over the full note.
void ClinicalStore::signNote(Id encounter, const QString& text, std::int64_t seenVersion) {
    _store.transaction([&] {
        const auto practice = _encounterPractice(encounter);
        if (practice) _store.requirePermission(permission::clinical, *practice);
        const QString content = text.trimmed();
        if (!lengthWithin(content, 1, 20000)) throw UserError(kNoteLength);
        // Version 1 is written as a fixed number below, so this must be ruled out first.
        if (signedVersion(_store.database, encounter) > 0)
            throw UserError(QStringLiteral("This note is already signed."));
        const auto draft =
            _store.database.scalar(QStringLiteral("SELECT version FROM note_drafts WHERE encounter_id=?"), {encounter});
        // The version is compared only when there is a draft; a note never saved as one can be
        // signed directly.
        if (!draft.isNull() && draft.integer() != seenVersion)
            throw UserError(QStringLiteral("This draft changed before sign-off. Reload the chart and try again."));
        // An encounter that does not exist fails here, on its foreign key.
        _store.database.run(QStringLiteral("INSERT INTO note_versions(encounter_id,version,content,reason,signed_at,"
                                           "author) VALUES(?,1,?,'',?,?)"),
                            {encounter, content, utcNow(), _store.actor()});
        // Deleted in the same transaction as the insert, so a failure cannot lose the draft
        // without leaving a signed note.
        _store.database.run(QStringLiteral("DELETE FROM note_drafts WHERE encounter_id=?"), {encounter});
        _store._audit(practice, QStringLiteral("signed"), QStringLiteral("clinical-note"),
                      QStringLiteral("%1:1").arg(encounter));
    });
}

// Adds the amended text as a whole new version and leaves the earlier ones unchanged. The reason
// is required, from 1 to 1000 characters after trimming.
void ClinicalStore::amendNote(Id encounter, const QString& text, const QString& reason) {
    _store.transaction([&] {
        const auto practice = _encounterPractice(encounter);
        if (practice) _store.requirePermission(permission::clinical, *practice);
        const QString content = text.trimmed(), why = reason.trimmed();
        if (!lengthWithin(content, 1, 20000) || !lengthWithin(why, 1, 1000))
            throw UserError(QStringLiteral("Enter an amendment and its reason."));
        // Read inside the transaction that inserts the next number: with versions 1 and 2 held, it
        // is 2 and the amendment becomes 3.
        const std::int64_t highest = signedVersion(_store.database, encounter);
        if (highest == 0) throw UserError(QStringLiteral("Sign the first note before amending it."));
        _store.database.run(QStringLiteral("INSERT INTO note_versions(encounter_id,version,content,reason,signed_at,"
                                           "author) VALUES(?,?,?,?,?,?)"),
                            {encounter, highest + 1, content, why, utcNow(), _store.actor()});
        // The detail joins encounter and version, so version 3 of encounter 42 is recorded as
        // "42:3".
        _store._audit(practice, QStringLiteral("amended"), QStringLiteral("clinical-note"),
                      QStringLiteral("%1:%2").arg(encounter).arg(highest + 1));
    });
}

}  // namespace qb
