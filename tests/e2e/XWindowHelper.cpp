// A plain X client in a program file of its own: opens one window titled by
// its first argument, prints the window's id and stays until the server or
// a signal ends it. It sets no _NET_WM_PID, so its pid can only come from
// the X server. With HV_XWINDOW_UNDUMPABLE=1 it makes itself not dumpable,
// as the kernel makes a setgid program: its own user can no longer read its
// /proc/PID/exe.
#include <xcb/xcb.h>

#include <sys/prctl.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>

int main(int argc, char** argv)
{
    const char* pszTitle = argc > 1 ? argv[1] : "";
    const char* pszUndumpable = std::getenv("HV_XWINDOW_UNDUMPABLE");
    if (pszUndumpable && std::strcmp(pszUndumpable, "1") == 0 && prctl(PR_SET_DUMPABLE, 0, 0, 0, 0) != 0)
        return 2;
    xcb_connection_t* pConn = xcb_connect(nullptr, nullptr);
    if (xcb_connection_has_error(pConn))
        return 2;
    xcb_screen_t* pScreen = xcb_setup_roots_iterator(xcb_get_setup(pConn)).data;
    const xcb_window_t window = xcb_generate_id(pConn);
    xcb_create_window(pConn, XCB_COPY_FROM_PARENT, window, pScreen->root, 0, 0, 200, 100, 0,
                      XCB_WINDOW_CLASS_INPUT_OUTPUT, pScreen->root_visual, 0, nullptr);

    const char* pszUtf8 = "UTF8_STRING";
    const char* pszNetWmName = "_NET_WM_NAME";
    xcb_intern_atom_reply_t* pUtf8 =
        xcb_intern_atom_reply(pConn, xcb_intern_atom(pConn, 0, uint16_t(strlen(pszUtf8)), pszUtf8), nullptr);
    xcb_intern_atom_reply_t* pNetWmName =
        xcb_intern_atom_reply(pConn, xcb_intern_atom(pConn, 0, uint16_t(strlen(pszNetWmName)), pszNetWmName), nullptr);
    if (!pUtf8 || !pNetWmName)
        return 2;
    const auto length = uint32_t(strlen(pszTitle));
    xcb_change_property(pConn, XCB_PROP_MODE_REPLACE, window, pNetWmName->atom, pUtf8->atom, 8, length, pszTitle);
    xcb_change_property(pConn, XCB_PROP_MODE_REPLACE, window, XCB_ATOM_WM_NAME, pUtf8->atom, 8, length, pszTitle);
    std::free(pUtf8);
    std::free(pNetWmName);
    xcb_map_window(pConn, window);
    xcb_flush(pConn);

    std::printf("%u\n", window);
    std::fflush(stdout);
    // No events are selected: this returns only when the connection ends.
    while (xcb_generic_event_t* pEvent = xcb_wait_for_event(pConn))
        std::free(pEvent);
    xcb_disconnect(pConn);
    return 0;
}
