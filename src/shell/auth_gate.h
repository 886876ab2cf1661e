#pragma once

#include <QString>
#include <QWidget>
#include <cstddef>
#include <functional>
#include <optional>
#include <vector>

class QLabel;

namespace qb {

class Store;
class DeviceMemory;
class UpdateController;
struct RememberedSignIn;
class FlowLayout;
class TextField;

// The home screen: creates the first administrator, signs staff in with a passphrase or a remembered PIN,
// runs the forced passphrase change and the PIN offer, and then hands over to the workspace.
class AuthGate : public QWidget {
    Q_OBJECT

public:
    AuthGate(Store& store, DeviceMemory& devices, UpdateController& updates, QWidget* parent = nullptr);
    ~AuthGate() override;

    // Shows the workspace, or the form that fits the Store and the gate's state; unchanged forms stay as they are.
    void build();
    void submit();
    void unlock();
    void forgetQuick();
    void forgotPassphrase();

protected:
    void showEvent(QShowEvent* event) override;

private:
    enum class MessageKind { Error, Notice };

    // The product logo, or in the festive season the tree whose every third tap lets it snow.
    QWidget* _logo();
    QWidget* _passphraseForm(bool firstAdministrator);
    QWidget* _pinForm();
    // One checkable chip per remembered user; choosing one turns the PIN form to that user.
    FlowLayout* _rememberedChips();
    void _loadRemembered();
    // The post-sign-in steps run one after another as their dialogs close; the finishing flag holds the
    // workspace back meanwhile.
    void _afterSignIn(const QString& typed);
    void _forcePassphraseChange(const QString& typed, std::function<void(bool saved)> done);
    void _offerPinIfTicked();
    void _offerPin(std::function<void(std::optional<QString> token)> done);
    void _rememberThisPc(const QString& token);
    void _dropEntry(const RememberedSignIn& entry);
    void _selectEntry(std::optional<std::size_t> index);
    void _usePassphrase(const QString& username);
    void _setMessage(const QString& text, MessageKind kind);
    void _showError(const QString& text) { _setMessage(text, MessageKind::Error); }
    void _clearMessage();
    // Every action runs here: no failure leaves the event handler, and the gate is rebuilt afterwards.
    void _run(const std::function<void()>& action);
    void _failed(const QString& text);

    Store& _store;
    DeviceMemory& _devices;
    UpdateController& _updates;

    // These live as long as the gate, the message line holding its one message; each rebuild places them in the
    // new form.
    TextField* _username;
    TextField* _passphrase;
    TextField* _pin;
    QLabel* _messageLine;

    bool _remember = false;
    std::vector<RememberedSignIn> _remembered;
    std::optional<std::size_t> _selected;
    int _treeTaps = 0;
    bool _finishing = false;

    QWidget* _page = nullptr;
    QString _pageKey;
    // The field that takes the keys when the form opens, none while the workspace is shown.
    QWidget* _firstField = nullptr;
};

}  // namespace qb
