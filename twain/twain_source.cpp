#include "twain/twain_source.h"

#include <chrono>
#include <thread>

#include <QCoreApplication>
#include <QEvent>
#include <QWidget>
#include <QWindow>

#include "platform/message_box.h"
#include "platform/paths.h"
#include "twain/device_list_dlg.h"
#include "twain/source_dialog.h"
#include "twain/twain_event.h"

namespace twain {

CTwainSource::CTwainSource()
    : hostProgram_(platform::ProgramDirectory() + ScanHost::kProgramName),
      wait_([this]() -> framework::Dialog* { return SourceDialog(); }) {}

CTwainSource::~CTwainSource() {
    dialog_.reset();
    Unload();
}

int CTwainSource::Load() {
    if (host_) return 0;
    // Only looked at here (it stays loaded until Unload, never started):
    // the library runs in the host.
    ModHandle library = ModLoadSystem(libraryName_.c_str());
    if (!library) return 0;
    SaneFunctions probe;
    if (!probe.Bind([library](const char* name) { return ModSymbol(library, name); })) {
        ModFree(library);
        return 0;
    }
    library_ = library;
    host_ = ScanHost::Create(libraryName_, hostProgram_);
    host_->SetEndLimitMs(endLimitMs_);
    host_->SetReadLimitMs(readLimitMs_);
    // Loaded on the window's thread: its calls wait without stopping it.
    host_->SetWindowWait([this](int fd, int timeoutMs) { return WaitForHost(fd, timeoutMs); });
    sane_ = host_->Functions();
    return 1;
}

bool CTwainSource::WaitForHost(int fd, int timeoutMs) {
    const bool answered = wait_.Wait(fd, timeoutMs) == CWindowWait::Result::Ready;
    // What the source window asked for meanwhile comes now, in order.
    if (!wait_.Waiting() && !deferredEvents_.empty()) {
        QObject* target = parent_ ? static_cast<QObject*>(parent_.data()) : static_cast<QObject*>(dialog_.get());
        for (int message : std::exchange(deferredEvents_, {}))
            if (target) QCoreApplication::postEvent(target, new TwainEvent(message));
    }
    return answered;
}

bool CTwainSource::WaitForEnding(int ms) {
    if (!ending_.joinable()) return true;
    if (wait_.Wait(-1, ms, [this] { return !IsEnding(); }) != CWindowWait::Result::Ready) return false;
    ending_.join();
    return true;
}

void CTwainSource::Unload() {
    if (!host_) return;
    CloseConnection();
    // A host that does not come back from the end is ended; a wrapper of
    // the functions that still holds the ending thread is left to it.
    if (!EndingOver(kEndingWaitMs)) {
        host_->Abandon();
        if (!EndingOver(kEndingWaitMs)) ending_.detach();
    }
    sane_.Clear();
    host_.reset();
    ModFree(std::exchange(library_, nullptr));
}

bool CTwainSource::IsEnding() const {
    return ending_.joinable() && endingDone_.wait_for(std::chrono::seconds(0)) != std::future_status::ready;
}

bool CTwainSource::EndingOver(int ms) {
    if (!ending_.joinable()) return true;
    if (endingDone_.wait_for(std::chrono::milliseconds(ms)) != std::future_status::ready) return false;
    ending_.join();
    return true;
}

void CTwainSource::InterruptScan() {
    cancelRequested_ = true;
    if (interrupt_.joinable() || !device_ || !IsLoaded()) return;
    interrupt_ = std::thread([cancel = sane_.cancel, device = device_] { cancel(device); });
}

void CTwainSource::EndConnection(bool cancelScan) {
    SANE_Handle device = std::exchange(device_, nullptr);
    sourceOpen_ = 0;
    const bool exitLibrary = std::exchange(managerOpen_, 0) != 0;
    std::promise<void> done;
    endingDone_ = done.get_future();
    // The functions are copied: the thread needs nothing of this object.
    ending_ = std::thread([sane = sane_, device, cancelScan, exitLibrary,
                           done = std::move(done),
                           interrupt = std::move(interrupt_), previous = std::move(ending_)]() mutable {
        if (previous.joinable()) previous.join();
        // A scan interrupted already has had its sane_cancel.
        const bool interrupted = interrupt.joinable();
        if (interrupted) interrupt.join();
        if (device) {
            if (cancelScan && !interrupted) sane.cancel(device);
            sane.close(device);
        }
        if (exitLibrary) sane.exit();
        done.set_value();
    });
}

// Whatever is still open when the library goes away is ended in order.
void CTwainSource::CloseConnection() {
    if (sourceEnabled_) DisableSource(parent_);
    if (sourceOpen_ || managerOpen_ || interrupt_.joinable()) EndConnection(transferring_);
}

int CTwainSource::Result(SANE_Status status) {
    switch (status) {
    case SANE_STATUS_GOOD: lastCondition_ = 0; return TWRC_SUCCESS;
    case SANE_STATUS_EOF: lastCondition_ = 0; return TWRC_XFERDONE;
    case SANE_STATUS_CANCELLED: lastCondition_ = status; return TWRC_CANCEL;
    default: lastCondition_ = status; return TWRC_FAILURE;
    }
}

int CTwainSource::OpenManager(QWidget* window) {
    if (managerOpen_) return kManagerAlreadyOpen;
    if (!IsLoaded()) return kManagerNotBound;
    wait_.SetOwner(window);
    if (!WaitForEnding(kEndingWaitMs)) {
        // The last connection's host does not come back from its end (or
        // the user would not wait for it).
        host_->Abandon();
        if (!WaitForEnding(kEndingWaitMs)) {
            lastCondition_ = SANE_STATUS_DEVICE_BUSY;
            return TWRC_FAILURE;
        }
    }
    SANE_Int version = 0;
    int result = Call([&] { return sane_.init(&version, nullptr); });
    if (result == TWRC_SUCCESS) managerOpen_ = 1;
    return result;
}

int CTwainSource::CloseManager(QWidget*) {
    if (!managerOpen_) return kManagerNotOpen;
    managerOpen_ = 0;
    return CallVoid([&] { sane_.exit(); });
}

int CTwainSource::FirstDevice(SourceIdentity* identity) {
    const SANE_Device** devices = nullptr;
    int result = Call([&] { return sane_.get_devices(&devices, SANE_FALSE); });
    if (result != TWRC_SUCCESS) return result;
    if (!devices || !devices[0]) return TWRC_FAILURE;
    const SANE_Device* d = devices[0];
    *identity = {d->name ? d->name : "", d->vendor ? d->vendor : "", d->model ? d->model : "",
                 d->type ? d->type : ""};
    return TWRC_SUCCESS;
}

int CTwainSource::UserSelect(QWidget* window) {
    if (!managerOpen_) return kManagerNotOpen;
    const SANE_Device** devices = nullptr;
    int result = Call([&] { return sane_.get_devices(&devices, SANE_FALSE); });
    if (result != TWRC_SUCCESS) return result;
    std::vector<SourceIdentity> listed;
    for (int i = 0; devices && devices[i]; ++i) {
        const SANE_Device* d = devices[i];
        listed.push_back({d->name ? d->name : "", d->vendor ? d->vendor : "",
                          d->model ? d->model : "", d->type ? d->type : ""});
    }
    CDeviceListDlg dialog(listed, identity_.name, window);
    if (dialog.DoModal() != framework::IDOK || dialog.Chosen() < 0) return TWRC_CANCEL;
    identity_ = listed[size_t(dialog.Chosen())];
    return TWRC_SUCCESS;
}

int CTwainSource::OpenSource() {
    if (!IsLoaded()) return kManagerNotBound;
    if (!managerOpen_) return kManagerNotOpen;
    if (sourceOpen_) return kSourceAlreadyOpen;
    if (identity_.name.empty()) {
        // No source chosen yet: the first one listed.
        int result = FirstDevice(&identity_);
        if (result != TWRC_SUCCESS) return result;
    }
    SANE_Handle device = nullptr;
    int result = Call([&] { return sane_.open(identity_.name.c_str(), &device); });
    if (result == TWRC_SUCCESS) {
        device_ = device;
        sourceOpen_ = 1;
    }
    return result;
}

int CTwainSource::CloseSource() {
    sourceOpen_ = 0;
    SANE_Handle device = std::exchange(device_, nullptr);
    if (!device) return TWRC_SUCCESS;
    return CallVoid([&] { sane_.close(device); });
}

int CTwainSource::EnableSource(QWidget* window) {
    if (sourceEnabled_) return kSourceAlreadyEnabled;
    if (!sourceOpen_) return TWRC_FAILURE;
    int count = 0;
    int result = OptionCount(&count);
    if (result != TWRC_SUCCESS) return result;
    dialog_ = std::make_unique<CSourceDialog>(*this, window);
    if (!dialog_->Create(nullptr, false)) {
        dialog_.reset();
        return TWRC_FAILURE;
    }
    // Owned, not parented: Qt disables the children of a disabled window.
    // The owner is known before the window is shown, so that the window
    // manager puts it in front of the main window every time.
    if (window) {
        dialog_->winId();
        if (QWindow* owner = window->window()->windowHandle())
            dialog_->windowHandle()->setTransientParent(owner);
    }
    dialog_->show();
    dialog_->raise();
    dialog_->activateWindow();
    parent_ = window;
    if (window) window->setEnabled(false);
    sourceEnabled_ = 1;
    return TWRC_SUCCESS;
}

int CTwainSource::DisableSource(QWidget* window) {
    if (!sourceEnabled_) return kSourceNotEnabled;
    sourceEnabled_ = 0;
    if (dialog_) {
        dialog_->DestroyWindow();
        // The dialog may be the one whose button led here: it goes later.
        dialog_.release()->deleteLater();
    }
    if (window) window->setEnabled(true);
    if (parent_ && parent_ != window) parent_->setEnabled(true);
    parent_ = nullptr;
    return TWRC_SUCCESS;
}

int CTwainSource::SelectSource(QWidget* window) {
    int result = OpenManager(window);
    if (result != TWRC_SUCCESS) return result;
    result = UserSelect(window);
    CloseManager(window);
    return result;
}

int CTwainSource::Acquire(QWidget* window, TransferCallback callback, intptr_t value1,
                          intptr_t value2) {
    callback_ = nullptr;
    int result = OpenManager(window);
    if (result != TWRC_SUCCESS) return result;
    result = OpenSource();
    if (result == TWRC_SUCCESS) {
        callback_ = callback;
        value1_ = value1;
        value2_ = value2;
        result = EnableSource(window);
    }
    if (!sourceEnabled_) {
        CloseSource();
        CloseManager(window);
    }
    return result;
}

bool CTwainSource::TakeBringToFront() { return std::exchange(bringToFront_, false); }

CSourceDialog* CTwainSource::SourceDialog() const { return sourceEnabled_ ? dialog_.get() : nullptr; }

WinHandle CTwainSource::MessageOwner() const {
    CSourceDialog* dialog = SourceDialog();
    return dialog ? dialog->WindowHandle() : nullptr;
}

int CTwainSource::ProcessEvent(QWidget* window, QEvent* event) {
    if (!sourceEnabled_ || !event || event->type() != TwainEvent::EventType()) return 0;
    int message = static_cast<TwainEvent*>(event)->Message();
    // The window's call that waits is still inside the source window's work.
    if (wait_.Waiting()) {
        deferredEvents_.push_back(message);
        return 1;
    }
    // The transfer ends the connection itself. A close asked for while the
    // image is being read (取消 pressed right after 扫描, before the reading
    // began) cancels the scan.
    if (transferring_) {
        if (message == MSG_CLOSEDSREQ) CancelTransfer();
        return 1;
    }
    // The editor goes on at once; the device and the library are ended
    // behind it.
    auto closeAll = [&](bool cancelScan) {
        DisableSource(window);
        EndConnection(cancelScan);
    };
    switch (message) {
    case MSG_XFERREADY:
        if (TransferNative() == TWRC_FAILURE)
            ShowMessageBox(MessageOwner(), "Transfer failure", "Kavolt", MB_BTN_OK | MB_ICON_WARNING);
        closeAll(true);  // every scan is ended, complete or not
        break;
    case MSG_CLOSEDSREQ:
        bringToFront_ = true;
        closeAll(true);
        break;
    case MSG_CLOSEDSOK:
        closeAll(false);
        break;
    default:
        break;
    }
    return 1;
}

}  // namespace twain
