#pragma once

#include "shell/workspace_status.h"

#include "shell/festive.h"
#include "shell/workspace_sections.h"

#include <QPointer>
#include <QTimer>
#include <QWidget>
#include <chrono>
#include <functional>
#include <optional>

class QButtonGroup;
class QComboBox;
class QHBoxLayout;
class QPushButton;
class QVBoxLayout;

namespace qb {

class ListPane;
class TextField;
class UpdateController;

// The main window of a signed-in user: the navigation rail, the top bar and one section at a time, the patient
// register and the code list with its catalogue refresh, the keyboard shortcuts and the idle lock.
class Workspace : public QWidget {
    Q_OBJECT
public:
    // The program locks after 900 s; only tests pass a shorter interval.
    Workspace(Store& store, std::function<void()> signedOut, UpdateController& updates,
              std::chrono::milliseconds idleInterval = std::chrono::seconds(900), QWidget* parent = nullptr);
    ~Workspace() override;

    void select(Section section, std::optional<Id> practice);
    Section section() const { return _section; }
    std::optional<Id> practice() const { return _practice; }
    QString statusText() const { return _status; }
    // The registration dialog for the selected practice, and the create-practice dialog.
    void registerPatient();
    void createPractice();
    // Refreshes the code catalogue from the service the environment names.
    void sync();
    bool refreshRunning() const { return _refreshing; }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void showEvent(QShowEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    QWidget* _rail();
    QWidget* _topBar();
    // Below a narrow width the top bar keeps its icons and drops their labels, so that nothing overlaps.
    void _fitTopBar();
    // The identity of the current section's body (empty: drawn afresh at every redraw) and its builder.
    struct Body {
        QString identity;
        std::function<QWidget*()> build;
    };
    Body _sectionBody();
    ListPane* _registerList();
    ListPane* _codeList();
    void _redraw();
    void _signOut();
    void _showAbout();
    void _resetIdleLock();
    void _lockForInactivity();
    // Whether an input event belongs to the workspace itself, not to a dialog above it.
    bool _counts(QObject* watched) const;

    Store& _store;
    std::function<void()> _signedOut;
    // Where account and data-recovery outcomes go: the status text and a snack bar, while the workspace lives.
    WorkspaceStatus _statusSink();
    UpdateController& _updates;
    Section _section = Section::patients;
    std::optional<Id> _practice;
    std::optional<Id> _file;
    TextField* _search;
    QTimer _idle;
    SecretPhrase _phrase;
    bool _refreshing = false;
    bool _shownOnce = false;
    QString _status;
    QButtonGroup* _railButtons;
    QVBoxLayout* _column;
    QWidget* _bar = nullptr;
    QWidget* _body = nullptr;
    QString _bodyIdentity;
};

}  // namespace qb
