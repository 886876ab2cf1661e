#pragma once

#include <QString>
#include <QWidget>
#include <functional>
#include <optional>
#include <vector>

class QLineEdit;
class QScrollArea;

namespace qb {

class Store;
class DeviceMemory;
class UpdateController;
struct RememberedSignIn;

// The home screen: creates the first administrator, signs staff in with a passphrase or a remembered PIN,
// runs the forced passphrase change and the PIN offer, and then hands over to the workspace.
class AuthGate : public QWidget {
    Q_OBJECT

public:
    AuthGate(Store& store, DeviceMemory& devices, UpdateController& updates, QWidget* parent = nullptr);
    ~AuthGate() override;

    // Shows the workspace, or the form that fits the Store and the gate's state.
    void build();
    void submit();
    void unlock();
    void forgetQuick();
    void forgotPassphrase();

private:
    enum class MessageKind { Error, Notice };
    enum class Shown { None, FirstAdministrator, Passphrase, Pin, Workspace };

    QWidget* _passphraseForm(bool firstAdministrator);
    QWidget* _pinForm();
    QWidget* _logo();
    QWidget* _messageLine();
    QWidget* _card(QWidget* form);
    void _loadRemembered();
    // Each step runs the next one when its dialog closes; the finishing flag holds the workspace back meanwhile.
    void _forcePassphraseChange(const QString& typed, std::function<void(bool saved)> done);
    void _offerPin(std::function<void(std::optional<QString> token)> done);
    void _finishSignIn(const QString& typed);
    void _rememberThisPc(const QString& token);
    void _selectEntry(std::optional<std::size_t> index);
    void _leavePinForm(const QString& username);
    void _showError(const QString& text);
    void _showNotice(const QString& text);
    void _clearMessage();
    void _signedOut();
    void _run(const std::function<void()>& action);

    Store& _store;
    DeviceMemory& _devices;
    UpdateController& _updates;

    QLineEdit* _username;
    QLineEdit* _passphrase;
    QLineEdit* _pin;
    QString _message;
    MessageKind _messageKind = MessageKind::Error;
    bool _remember = false;
    std::vector<RememberedSignIn> _remembered;
    std::optional<std::size_t> _selected;
    bool _finishing = false;
    int _logoTaps = 0;

    Shown _shown = Shown::None;
    QWidget* _page = nullptr;
};

}  // namespace qb
