// SPDX-FileCopyrightText: 2026 Sonavi-Voreinstellungen contributors
// SPDX-License-Identifier: MIT
// Prints what a Windows screen reader reads of a window through UI Automation,
// by its flat client API (UiaNodeFromHandle, UiaFind): one line an element of
// the window's subtree, in tree order,
//   control type|name|enabled|keyboard focusable|offscreen|selected|has keyboard focus|legacy state
//   |help text|full description
// with "n/a" where the provider does not support a property and the legacy
// (MSAA) state in hex. Screen readers speak the description after the name
// of what takes the focus. Not shipped; scripts/test-windows runs it under Wine.
//
// Usage: uia-tree.exe WINDOW_TITLE OUTPUT_FILE   (waits up to 20 s for the window)

#include <windows.h>

#include <oleauto.h>

#include <string>

namespace {

// The flat API's types, as Windows' SDK declares them in
// UIAutomationCoreApi.h; mingw-w64's header and import library lack them, so
// the functions are looked up in uiautomationcore.dll at run time.
using Node = void *;
struct Condition
{
    int type; // ConditionType_True = 0
};
struct CacheRequest
{
    Condition *viewCondition;
    int scope; // TreeScope_Element = 1
    int *properties;
    int propertyCount;
    int *patterns;
    int patternCount;
    int elementMode; // AutomationElementMode_Full = 1
};
struct FindParams
{
    int maxDepth;
    BOOL findFirst;
    BOOL excludeRoot;
    Condition *findCondition;
};
using NodeFromHandle = HRESULT(WINAPI *)(HWND, Node *);
using Find = HRESULT(WINAPI *)(Node, FindParams *, CacheRequest *, SAFEARRAY **, SAFEARRAY **,
                               SAFEARRAY **);
using NodeRelease = BOOL(WINAPI *)(Node);
using NotSupportedValue = HRESULT(WINAPI *)(IUnknown **);

int properties[] = {
    30003, // ControlType
    30005, // Name
    30010, // IsEnabled
    30009, // IsKeyboardFocusable
    30022, // IsOffscreen
    30079, // SelectionItem.IsSelected
    30008, // HasKeyboardFocus
    30100, // LegacyIAccessible.State
    30013, // HelpText
    30159, // FullDescription
};

HANDLE output = INVALID_HANDLE_VALUE;

void write(const std::string &text)
{
    DWORD written = 0;
    WriteFile(output, text.data(), DWORD(text.size()), &written, nullptr);
}

std::string utf8(const wchar_t *text, int length)
{
    const int size = WideCharToMultiByte(CP_UTF8, 0, text, length, nullptr, 0, nullptr, nullptr);
    std::string out(size_t(size > 0 ? size : 0), '\0');
    if (size > 0)
        WideCharToMultiByte(CP_UTF8, 0, text, length, &out[0], size, nullptr, nullptr);
    return out;
}

std::string text(const VARIANT &value, int property, IUnknown *notSupported)
{
    char number[32];
    switch (value.vt) {
    case VT_BSTR:
        return utf8(value.bstrVal, int(SysStringLen(value.bstrVal)));
    case VT_BOOL:
        return value.boolVal ? "true" : "false";
    case VT_I4:
        if (property == 30100) {
            wsprintfA(number, "0x%x", unsigned(value.lVal));
            return number;
        }
        wsprintfA(number, "%ld", long(value.lVal));
        return number;
    case VT_UNKNOWN:
        return value.punkVal == notSupported ? "n/a" : "object";
    case VT_EMPTY:
        return "empty";
    default:
        wsprintfA(number, "vt%d", int(value.vt));
        return number;
    }
}

} // namespace

int main()
{
    int argc = 0;
    wchar_t **argv = CommandLineToArgvW(GetCommandLineW(), &argc);
    if (argc != 3)
        return 2;
    // A GUI program writing to a file: it runs on the Wine desktop of the
    // window it reads, where a console window would take the focus away.
    output = CreateFileW(argv[2], GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL,
                         nullptr);
    if (output == INVALID_HANDLE_VALUE)
        return 2;
    HWND window = nullptr;
    for (int i = 0; i < 200 && !window; ++i) {
        window = FindWindowW(nullptr, argv[1]);
        if (!window)
            Sleep(100);
    }
    if (!window) {
        write("uia-tree: no window of that title\n");
        return 1;
    }

    CoInitializeEx(nullptr, COINIT_MULTITHREADED);
    HMODULE core = LoadLibraryW(L"uiautomationcore.dll");
    auto nodeFromHandle = reinterpret_cast<NodeFromHandle>(
        reinterpret_cast<void *>(GetProcAddress(core, "UiaNodeFromHandle")));
    auto find = reinterpret_cast<Find>(reinterpret_cast<void *>(GetProcAddress(core, "UiaFind")));
    auto nodeRelease = reinterpret_cast<NodeRelease>(
        reinterpret_cast<void *>(GetProcAddress(core, "UiaNodeRelease")));
    auto notSupportedValue = reinterpret_cast<NotSupportedValue>(
        reinterpret_cast<void *>(GetProcAddress(core, "UiaGetReservedNotSupportedValue")));
    if (!nodeFromHandle || !find || !nodeRelease || !notSupportedValue) {
        write("uia-tree: this system has no UI Automation client API (UiaFind)\n");
        return 1;
    }
    IUnknown *notSupported = nullptr;
    notSupportedValue(&notSupported);

    Node root = nullptr;
    HRESULT hr = nodeFromHandle(window, &root);
    if (FAILED(hr)) {
        char message[80];
        wsprintfA(message, "uia-tree: UiaNodeFromHandle failed (0x%08lx)\n", hr);
        write(message);
        return 1;
    }
    Condition all = {0};
    CacheRequest request
        = {&all, 1, properties, int(sizeof properties / sizeof *properties), nullptr, 0, 1};
    FindParams params = {-1, FALSE, FALSE, &all};
    SAFEARRAY *data = nullptr, *offsets = nullptr, *structures = nullptr;
    hr = find(root, &params, &request, &data, &offsets, &structures);
    if (FAILED(hr) || !data) {
        char message[80];
        wsprintfA(message, "uia-tree: UiaFind failed (0x%08lx)\n", hr);
        write(message);
        return 1;
    }

    // One row an element: its node, then the properties asked for.
    LONG firstRow = 0, lastRow = -1;
    SafeArrayGetLBound(data, 1, &firstRow);
    SafeArrayGetUBound(data, 1, &lastRow);
    for (LONG row = firstRow; row <= lastRow; ++row) {
        std::string line;
        for (int column = 0; column < request.propertyCount; ++column) {
            LONG index[2] = {row, column + 1};
            VARIANT value;
            VariantInit(&value);
            SafeArrayGetElement(data, index, &value);
            if (column > 0)
                line += '|';
            line += text(value, properties[column], notSupported);
            VariantClear(&value);
        }
        write(line + "\n");
    }
    SafeArrayDestroy(data);
    if (offsets)
        SafeArrayDestroy(offsets);
    if (structures)
        SafeArrayDestroy(structures);
    nodeRelease(root);
    LocalFree(argv);
    CloseHandle(output);
    return 0;
}
