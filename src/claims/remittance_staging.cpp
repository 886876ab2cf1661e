#include "claims/claims_store.h"
#include "claims/local_remittance_workflow.h"
#include "store/permissions.h"

#include <QHash>
#include <QJsonArray>
#include <QJsonDocument>
#include <QSet>
#include <algorithm>

namespace qb {

namespace {

const QStringList kEraColumns = {"transaction_ref", "payer",          "payee",
                                 "claim_reference", "line_reference", "paid_cents",
                                 "offset_cents",    "received_day",   "payment_to_member"};
const QStringList kBankColumns = {"transaction_ref",   "payer",        "payee",
                                  "account_reference", "amount_cents", "transaction_day"};

const QString kInvalidGroup = QStringLiteral("Invalid signed amount or transaction date.");
const QString kNotUnique = QStringLiteral("Claim or approved claim line could not be matched uniquely.");

// Where one record of the file sits in its text, and its place among the file's records (the header is 0).
struct RecordSpan {
    qsizetype begin = 0;
    qsizetype end = 0;
    int number = 0;
};

struct Group {
    QString reference{};
    std::vector<RecordSpan> rows{};
};

// The file read once to find its header and to gather its records by transaction reference, keeping only where
// each record sits: the fields are read again one group at a time, so the whole file's rows are never held.
struct RecordIndex {
    QStringList header{};
    int records = 0;
    std::vector<Group> groups{};
    // The first record that has fields but no transaction reference.
    std::optional<int> missingReference{};
    // Every claim reference the grouped records name, once each.
    QStringList claimReferences{};

    explicit RecordIndex(const QString& text) {
        CsvRecordReader reader(text);
        QStringList fields;
        QHash<QString, size_t> groupOf;
        QSet<QString> claims;
        qsizetype reference = -1;
        qsizetype claim = -1;
        for (qsizetype begin = reader.position(); reader.next(fields); begin = reader.position()) {
            const int number = records++;
            if (number == 0) {
                header = fields;
                const CsvColumns columns(header);
                reference = columns.column(QStringLiteral("transaction_ref"));
                claim = columns.column(QStringLiteral("claim_reference"));
                continue;
            }
            if (std::all_of(fields.begin(), fields.end(), [](const QString& f) { return csvIsBlank(f); })) continue;
            const QString key = CsvColumns::cell(fields, reference);
            if (key.isEmpty()) {
                if (!missingReference) missingReference = number;
                continue;
            }
            auto at = groupOf.constFind(key);
            if (at == groupOf.constEnd()) {
                at = groupOf.insert(key, groups.size());
                groups.push_back({key, {}});
            }
            groups[*at].rows.push_back({begin, reader.position(), number});
            if (claim >= 0) claims.insert(CsvColumns::cell(fields, claim));
        }
        claimReferences = QStringList(claims.begin(), claims.end());
    }
};

struct ClaimLineFacts {
    Id id = 0;
    QString idText{};
    QString code{};
    QString decision{};
    std::int64_t approved = 0;
    // Posted on the line plus staged and still unmatched, this file's earlier lines included.
    std::int64_t committed = 0;
};

struct ClaimFacts {
    Id id = 0;
    QString state{};
    std::vector<ClaimLineFacts> lines{};
};

struct LineOutcome {
    std::optional<Id> claim{};
    std::optional<Id> claimLine{};
    QString state{};
    QString details{};
};

// The practice's claims the file names, by external reference (the lowest id of several), with their lines.
class EraLineMatcher {
public:
    EraLineMatcher(Database& db, Id practice, const QStringList& references) {
        for (const Row& row : db.rows(QStringLiteral("SELECT id,external_reference,state FROM claims WHERE practice=?1 "
                                                     "AND external_reference IN (SELECT value FROM json_each(?2))"),
                                      {practice, jsonArray(references)})) {
            const Id id = row.values()[0].integer();
            ClaimFacts& claim = _claims[row.values()[1].text()];
            if (claim.id == 0 || id < claim.id) claim = {.id = id, .state = row.values()[2].text()};
        }
        QHash<Id, ClaimFacts*> byId;
        QStringList ids;
        for (ClaimFacts& claim : _claims) {
            byId.insert(claim.id, &claim);
            ids << QString::number(claim.id);
        }
        if (ids.isEmpty()) return;
        for (const Row& row : db.rows(
                 QStringLiteral(
                     "SELECT l.claim_id,l.id,l.code,l.decision,coalesce(l.approved_cents,0),"
                     "(SELECT coalesce(sum(r.paid_cents),0) FROM remittance_lines r WHERE r.claim_line_id=l.id)+"
                     "(SELECT coalesce(sum(a.paid_cents),0) FROM remittance_advice_lines a WHERE a.claim_line_id=l.id "
                     "AND a.state='Unmatched') FROM claim_lines l "
                     "WHERE l.claim_id IN (SELECT value FROM json_each(?1))"),
                 {QLatin1Char('[') + ids.join(QLatin1Char(',')) + QLatin1Char(']')})) {
            const std::vector<Value>& cells = row.values();
            const Id id = cells[1].integer();
            byId.value(cells[0].integer())
                ->lines.push_back({.id = id,
                                   .idText = QString::number(id),
                                   .code = cells[2].text(),
                                   .decision = cells[3].text(),
                                   .approved = cells[4].integer(),
                                   .committed = cells[5].integer()});
        }
    }

    LineOutcome classify(const QString& claimReference, const QString& lineReference, std::int64_t paid,
                         bool memberPayment) {
        LineOutcome outcome{.state = remittance_state::unmatched};
        std::vector<ClaimLineFacts*> candidates;
        ClaimFacts* claim = nullptr;
        if (auto found = _claims.find(claimReference); found != _claims.end()) {
            claim = &*found;
            outcome.claim = claim->id;
            for (ClaimLineFacts& line : claim->lines)
                if (line.idText == lineReference || line.code == lineReference) candidates.push_back(&line);
        }
        ClaimLineFacts* line = candidates.size() == 1 ? candidates.front() : nullptr;
        if (line) outcome.claimLine = line->id;
        auto hold = [&](const QString& details) {
            outcome.state = remittance_state::held;
            outcome.details = details;
            return outcome;
        };
        if (memberPayment) {
            outcome.state = remittance_state::memberFollowUp;
            outcome.details = QStringLiteral("Payment was made to the member; no practice receipt was created.");
            return outcome;
        }
        if (!line)
            return hold(candidates.size() > 1 ? QStringLiteral("Line reference matches more than one claim line.")
                                              : kNotUnique);
        if (claim->state != claim_state::accepted && claim->state != claim_state::partiallyApproved)
            return hold(kNotUnique);
        if (line->decision != QLatin1String("Approved") && line->decision != QLatin1String("Rejected"))
            return hold(kNotUnique);
        if (line->decision == QLatin1String("Rejected") && paid > 0)
            return hold(QStringLiteral("A rejected claim line cannot have a positive payment."));
        if (line->approved < paid) return hold(QStringLiteral("Paid amount exceeds the approved line amount."));
        if (line->approved - line->committed < paid)
            return hold(QStringLiteral("This claim line would be paid above its approved amount."));
        line->committed += paid;
        return outcome;
    }

private:
    static QString jsonArray(const QStringList& texts) {
        return QString::fromUtf8(QJsonDocument(QJsonArray::fromStringList(texts)).toJson(QJsonDocument::Compact));
    }

    QHash<QString, ClaimFacts> _claims;
};

bool addChecked(std::int64_t& sum, std::int64_t value) { return !__builtin_add_overflow(sum, value, &sum); }

bool isMemberPayment(const QString& cell) {
    const QString v = cell.toLower();
    return v == QLatin1String("true") || v == QLatin1String("yes") || v == QLatin1String("1");
}

}  // namespace

StagingResult LocalRemittanceWorkflow::stageRemittanceCsv(Id practice, const QString& kindText,
                                                          const QString& sourceName, const QString& csvText) {
    return _gatedStep(permission::claims, practice, [&] {
        Database& db = _store.database;
        const QString kind = kindText.trimmed();
        const bool era = kind == QLatin1String("ERA");
        if ((!era && kind != QLatin1String("Bank")) || sourceName.trimmed().isEmpty())
            throw UserError(QStringLiteral("Choose an ERA or Bank CSV file."));
        const RecordIndex file(csvText);
        if (file.records < 2) throw UserError(QStringLiteral("The CSV has no data rows."));
        const CsvColumns columns(file.header);
        columns.require(kind, era ? kEraColumns : kBankColumns);

        const QString digest = sha256Hex(csvText);
        if (auto known =
                db.scalar(QStringLiteral("SELECT id FROM remittance_files WHERE practice=? AND kind=? AND sha256=?"),
                          {practice, kind, digest});
            !known.isNull())
            return StagingResult{.fileId = known.integer(), .duplicates = true};

        const QString now = utcNow();
        db.run(QStringLiteral("INSERT INTO remittance_files(practice,kind,source_name,sha256,imported_at) "
                              "VALUES(?,?,?,?,?)"),
               {practice, kind, sourceName, digest, now});
        StagingResult result{.fileId = db.lastInsertRowId()};
        if (file.missingReference)
            throw UserError(QStringLiteral("Row %1 is missing transaction_ref.").arg(*file.missingReference + 1));

        Statement existing = db.prepare(QStringLiteral(
            "SELECT id,state,row_digest FROM remittance_transactions WHERE practice=? AND kind=? AND reference=?"));
        Statement exception = db.prepare(QStringLiteral(
            "INSERT INTO remittance_exceptions(practice,transaction_id,line_id,kind,reference,details,created_at) "
            "VALUES(?,?,?,?,?,?,?)"));
        Statement insertTransaction =
            db.prepare(QStringLiteral("INSERT INTO remittance_transactions(practice,file_id,kind,reference,payer,payee,"
                                      "account_reference,amount_cents,offset_cents,transaction_day,state,row_digest) "
                                      "VALUES(?,?,?,?,?,?,?,?,?,?,?,?)"));
        Statement hold = db.prepare(QStringLiteral("UPDATE remittance_transactions SET state='Held' WHERE id=?"));
        Statement insertLine = db.prepare(QStringLiteral(
            "INSERT INTO remittance_advice_lines(transaction_id,row_number,claim_reference,line_reference,paid_cents,"
            "offset_cents,claim_id,claim_line_id,state,details) VALUES(?,?,?,?,?,?,?,?,?,?)"));
        Statement memberFollowUp = db.prepare(QStringLiteral(
            "INSERT OR IGNORE INTO claim_member_followups(claim_id,claim_line_id,transaction_reference,payee,"
            "amount_cents,recorded_at) VALUES(?,?,?,?,?,?)"));
        Statement contactMember =
            db.prepare(QStringLiteral("INSERT INTO remittance_followups(practice,transaction_id,reason,created_at) "
                                      "VALUES(?,?,'Payment made to member; contact member and record evidence.',?)"));
        auto raise = [&](const Value& transaction, const Value& line, const QString& reference,
                         const QString& details) {
            exception.run({practice, transaction, line, kind, reference, details, now});
            ++result.exceptions;
        };
        std::optional<EraLineMatcher> matcher;
        if (era) matcher.emplace(db, practice, file.claimReferences);

        const auto column = [&](const char* name) { return columns.column(QLatin1String(name)); };
        const qsizetype payerColumn = column("payer");
        const qsizetype payeeColumn = column("payee");
        const qsizetype accountColumn = column("account_reference");
        const qsizetype amountColumn = column(era ? "paid_cents" : "amount_cents");
        const qsizetype dayColumn = column(era ? "received_day" : "transaction_day");
        const qsizetype offsetColumn = column("offset_cents");
        const qsizetype memberColumn = column("payment_to_member");
        const qsizetype claimColumn = column("claim_reference");
        const qsizetype lineColumn = column("line_reference");
        std::vector<QStringList> rows;
        for (const Group& group : file.groups) {
            // The group's records read again from their place in the text.
            rows.resize(group.rows.size());
            for (size_t n = 0; n < group.rows.size(); ++n) {
                const RecordSpan& span = group.rows[n];
                CsvRecordReader(QStringView(csvText).mid(span.begin, span.end - span.begin)).next(rows[n]);
            }
            QStringList digestRows;
            for (const QStringList& row : rows) digestRows << row.join(QChar(0x1F));
            const QString rowDigest =
                sha256Hex(kind + QChar(0x1E) + group.reference + QChar(0x1E) + digestRows.join(QChar(0x1E)));
            existing.bind({practice, kind, group.reference});
            const std::optional<Row> known = existing.step() ? std::optional<Row>(existing.row()) : std::nullopt;
            existing.reset();
            if (known) {
                if (known->text(QStringLiteral("row_digest")) == rowDigest) continue;
                const Id id = known->integer(QStringLiteral("id"));
                if (known->text(QStringLiteral("state")) != remittance_state::matched) hold.run({id});
                raise(id, nullptr, group.reference,
                      QStringLiteral("Conflicting duplicate transaction reference in %1.").arg(sourceName));
                continue;
            }

            const QStringList& first = rows.front();
            const QString payer = CsvColumns::cell(first, payerColumn);
            const QString payee = CsvColumns::cell(first, payeeColumn);
            if (payer.isEmpty() || payee.isEmpty()) {
                raise(nullptr, nullptr, group.reference, QStringLiteral("Missing payer or payee."));
                continue;
            }
            const QString day = CsvColumns::cell(first, dayColumn);
            std::int64_t total = 0;
            std::int64_t offsets = 0;
            bool readable = true;
            bool member = false;
            std::vector<std::optional<std::int64_t>> amounts;
            std::vector<std::int64_t> lineOffsets;
            for (const QStringList& row : rows) {
                amounts.push_back(readWholeCents(CsvColumns::cell(row, amountColumn)));
                readable = readable && amounts.back() && addChecked(total, *amounts.back());
                if (era) {
                    lineOffsets.push_back(readWholeCents(CsvColumns::cell(row, offsetColumn)).value_or(0));
                    readable = readable && addChecked(offsets, lineOffsets.back());
                    member = member || isMemberPayment(CsvColumns::cell(row, memberColumn));
                }
            }
            if (!readable) total = 0;
            if (total == 0 || (era && total < 0) || !validDate(day)) {
                raise(nullptr, nullptr, group.reference, kInvalidGroup);
                continue;
            }
            const QString state = member                ? QString(remittance_state::memberFollowUp)
                                  : (!era && total < 0) ? QString(remittance_state::held)
                                                        : QString(remittance_state::unmatched);
            insertTransaction.run({practice, result.fileId, kind, group.reference, payer, payee,
                                   era ? QString() : CsvColumns::cell(first, accountColumn), total, offsets, day, state,
                                   rowDigest});
            const Id transaction = db.lastInsertRowId();
            ++result.transactions;

            if (!era) {
                if (total < 0)
                    raise(transaction, nullptr, group.reference,
                          QStringLiteral(
                              "Debit transaction retained with its negative sign and held from payment matching."));
                continue;
            }
            for (size_t n = 0; n < rows.size(); ++n) {
                const int number = group.rows[n].number;
                const QString claimReference = CsvColumns::cell(rows[n], claimColumn);
                const QString lineReference = CsvColumns::cell(rows[n], lineColumn);
                const std::int64_t paid = amounts[n].value_or(-1);
                if (paid < 0)
                    throw UserError(QStringLiteral("ERA line %1 has an invalid paid_cents value.").arg(number + 1));
                const LineOutcome line = matcher->classify(claimReference, lineReference, paid, member);
                insertLine.run({transaction, number + 1, claimReference, lineReference, paid, lineOffsets[n],
                                line.claim, line.claimLine, line.state, line.details});
                const Id lineId = db.lastInsertRowId();
                if (member && line.claimLine && paid > 0)
                    memberFollowUp.run({*line.claim, *line.claimLine, group.reference, payee, paid, now});
                if (line.state == remittance_state::held) {
                    hold.run({transaction});
                    raise(transaction, lineId, group.reference, line.details);
                }
            }
            if (member) contactMember.run({practice, transaction, now});
        }
        _recordRemittanceAudit(practice, QStringLiteral("remittance-file-staged"), QStringLiteral("remittance-file"),
                               result.fileId);
        return result;
    });
}

}  // namespace qb
