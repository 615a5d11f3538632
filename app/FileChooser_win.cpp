#include "app/FileChooser.h"

#include <QDir>
#include <QGuiApplication>
#include <QWidget>

#include <windows.h>

#include <shobjidl.h>

#include <string>
#include <utility>
#include <vector>

namespace {

/// Owns one reference to a COM object.
template <typename T> class ComRef {
public:
    ComRef() = default;
    ~ComRef() {
        if (m_object)
            m_object->Release();
    }
    ComRef(const ComRef&) = delete;
    ComRef& operator=(const ComRef&) = delete;
    T* get() const { return m_object; }
    T* operator->() const { return m_object; }
    /// Where a call that hands out an object puts it.
    T** out() { return &m_object; }

private:
    T* m_object = nullptr;
};

std::wstring wide(const QString& text) {
    return text.toStdWString();
}

/// The dialog's form of a filter: "セットアップ (*.json)" shown, "*.json" matched; patterns separated
/// by spaces are separated by semicolons.
std::pair<std::wstring, std::wstring> filterParts(const QString& filter) {
    const qsizetype open = filter.lastIndexOf(QLatin1Char('('));
    const qsizetype close = filter.lastIndexOf(QLatin1Char(')'));
    QString patterns = open >= 0 && close > open ? filter.mid(open + 1, close - open - 1).trimmed() : filter;
    patterns = patterns.split(QLatin1Char(' '), Qt::SkipEmptyParts).join(QLatin1Char(';'));
    return {wide(filter), wide(patterns)};
}

/// COM for the calls of this thread, as long as it lives; Qt's windows platform has it already, and
/// then this only counts.
class ComUse {
public:
    ComUse() : m_result(::CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED | COINIT_DISABLE_OLE1DDE)) {}
    ~ComUse() {
        if (SUCCEEDED(m_result))
            ::CoUninitialize();
    }
    ComUse(const ComUse&) = delete;
    ComUse& operator=(const ComUse&) = delete;
    /// RPC_E_CHANGED_MODE: the thread has COM in another mode, which serves as well.
    bool usable() const { return SUCCEEDED(m_result) || m_result == RPC_E_CHANGED_MODE; }

private:
    HRESULT m_result;
};

} // namespace

std::optional<QString> ChooseWithSystemDialog(QWidget* parent, const FileChoice& choice, bool save) {
    if (QGuiApplication::platformName() != QLatin1String("windows"))
        return std::nullopt;
    const ComUse com;
    if (!com.usable())
        return std::nullopt;
    ComRef<IFileDialog> dialog;
    if (FAILED(::CoCreateInstance(save ? CLSID_FileSaveDialog : CLSID_FileOpenDialog, nullptr,
                                  CLSCTX_INPROC_SERVER, IID_PPV_ARGS(dialog.out()))))
        return std::nullopt;

    // File system paths only; the working folder stays; the file goes into no list of recent
    // documents, as the program keeps no history.
    FILEOPENDIALOGOPTIONS options = 0;
    dialog->GetOptions(&options);
    options |= FOS_FORCEFILESYSTEM | FOS_PATHMUSTEXIST | FOS_NOCHANGEDIR | FOS_DONTADDTORECENT;
    options |= save ? FOS_OVERWRITEPROMPT : FOS_FILEMUSTEXIST;
    dialog->SetOptions(options);
    dialog->SetTitle(wide(choice.caption).c_str());

    std::vector<std::pair<std::wstring, std::wstring>> filters;
    filters.reserve(static_cast<std::size_t>(choice.filters.size()));
    for (const QString& filter : choice.filters)
        filters.push_back(filterParts(filter));
    std::vector<COMDLG_FILTERSPEC> specs;
    specs.reserve(filters.size());
    for (const auto& [name, patterns] : filters)
        specs.push_back({name.c_str(), patterns.c_str()});
    if (!specs.empty()) {
        dialog->SetFileTypes(static_cast<UINT>(specs.size()), specs.data());
        dialog->SetFileTypeIndex(1);
    }
    if (!choice.defaultSuffix.isEmpty())
        dialog->SetDefaultExtension(wide(choice.defaultSuffix).c_str());

    const QString folder =
        QDir::toNativeSeparators(choice.folder.isEmpty() ? DefaultDialogFolder() : choice.folder);
    ComRef<IShellItem> folderItem;
    if (SUCCEEDED(
            ::SHCreateItemFromParsingName(wide(folder).c_str(), nullptr, IID_PPV_ARGS(folderItem.out()))))
        dialog->SetFolder(folderItem.get());
    if (!choice.fileName.isEmpty())
        dialog->SetFileName(wide(choice.fileName).c_str());

    // NOLINTNEXTLINE(performance-no-int-to-ptr): Qt hands out the native window as an integer
    HWND owner = parent ? reinterpret_cast<HWND>(parent->window()->winId()) : nullptr;
    const HRESULT shown = dialog->Show(owner);
    if (shown == HRESULT_FROM_WIN32(ERROR_CANCELLED))
        return QString();
    if (FAILED(shown))
        return std::nullopt;
    ComRef<IShellItem> result;
    PWSTR path = nullptr;
    if (FAILED(dialog->GetResult(result.out())) || FAILED(result->GetDisplayName(SIGDN_FILESYSPATH, &path)))
        return QString();
    const QString chosen = QDir::fromNativeSeparators(QString::fromWCharArray(path));
    ::CoTaskMemFree(path);
    return chosen;
}
