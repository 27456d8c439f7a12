// The window in front on X11, asked through plain xcb on a connection of its
// own, so it works from any thread and costs a few round trips per probe.
#include "platform/Processes.h"
#include "platform/Services.h"

#include <xcb/res.h>
#include <xcb/xcb.h>

#include <pthread.h>
#include <signal.h>
#include <unistd.h>

#include <array>
#include <climits>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <vector>

namespace platform {
namespace {

// In 32-bit units: room for any real caption.
constexpr uint32_t kNameWords = 16384;
// Bounds for the tree walk, against odd or hostile window trees.
constexpr int kMaxWalkUp = 64;
// The number of levels below a top-level window that SearchClientBelow looks for the client before
// it gives up and answers the top-level window itself.
constexpr int kMaxSearchDepth = 4;
// Windows beyond this count in one level are dropped before any request is sent for them.
constexpr size_t kMaxSearchWindows = 512;

// xcb hands out replies and errors allocated with malloc, so they are released with free.
struct FreeC {
    void operator()(void* p) const { std::free(p); }
};
template <typename T>
using Reply = std::unique_ptr<T, FreeC>;

// A write to a server that has gone raises SIGPIPE, which would end the
// whole program; it is held back on this thread for the probe's duration.
class SigPipeGuard {
public:
    // Notes whether a SIGPIPE was already pending before blocking, so that the destructor only
    // swallows one raised during the probe.
    SigPipeGuard()
    {
        sigemptyset(&m_pipe);
        sigaddset(&m_pipe, SIGPIPE);
        sigset_t pending;
        sigemptyset(&pending);
        sigpending(&pending);
        m_fWasPending = sigismember(&pending, SIGPIPE) == 1;
        // Blocks SIGPIPE for the calling thread only; the previous mask is kept in m_old for the
        // destructor.
        pthread_sigmask(SIG_BLOCK, &m_pipe, &m_old);
    }
    ~SigPipeGuard()
    {
        // A SIGPIPE raised while it is blocked stays pending; sigtimedwait with a zero timeout
        // takes it off the pending set, so restoring the mask does not deliver it. One pending
        // from before the probe is left for the old mask to handle.
        if (!m_fWasPending) {
            sigset_t pending;
            sigemptyset(&pending);
            if (sigpending(&pending) == 0 && sigismember(&pending, SIGPIPE) == 1) {
                const timespec zero{};
                sigtimedwait(&m_pipe, nullptr, &zero);
            }
        }
        pthread_sigmask(SIG_SETMASK, &m_old, nullptr);
    }
    SigPipeGuard(const SigPipeGuard&) = delete;
    SigPipeGuard& operator=(const SigPipeGuard&) = delete;

private:
    sigset_t m_pipe{};
    sigset_t m_old{};
    bool m_fWasPending = false;
};

// Atom ids interned once per connection by EnsureConnected and cleared by Disconnect; they are
// only meaningful on the connection that interned them.
struct Atoms {
    xcb_atom_t netSupportingWmCheck = XCB_ATOM_NONE;
    xcb_atom_t netActiveWindow = XCB_ATOM_NONE;
    xcb_atom_t netWmName = XCB_ATOM_NONE;
    xcb_atom_t netWmPid = XCB_ATOM_NONE;
    xcb_atom_t netWmWindowType = XCB_ATOM_NONE;
    xcb_atom_t netWmWindowTypeDesktop = XCB_ATOM_NONE;
    xcb_atom_t utf8String = XCB_ATOM_NONE;
    xcb_atom_t wmState = XCB_ATOM_NONE;
};

// One property reply; fFailed when the window could not be read (it vanished
// or the connection broke).
struct Property {
    Reply<xcb_get_property_reply_t> reply;
    // Starts as failed, so a Property never filled by TakeProperty reads as unreadable.
    bool fFailed = true;

    // A reply whose type is None means the window was read but has no such property.
    bool Present() const { return reply && reply->type != XCB_ATOM_NONE; }
    bool Is(xcb_atom_t type, uint8_t format) const
    {
        return Present() && reply->type == type && reply->format == format;
    }
    // Only 8-bit properties give bytes; other formats and absent properties give an empty array.
    QByteArray Bytes() const
    {
        if (!Present() || reply->format != 8)
            return {};
        QByteArray bytes(static_cast<const char*>(xcb_get_property_value(reply.get())),
                         xcb_get_property_value_length(reply.get()));
        // Some clients store the C string's terminator too.
        while (bytes.endsWith('\0'))
            bytes.chop(1);
        return bytes;
    }
    std::vector<uint32_t> Words(xcb_atom_t type) const
    {
        if (!Is(type, 32))
            return {};
        const auto* p = static_cast<const uint32_t*>(xcb_get_property_value(reply.get()));
        // The value length is counted in bytes, so an 8-byte value gives 2 words.
        return {p, p + xcb_get_property_value_length(reply.get()) / 4};
    }
};

// Blocks for the reply; an error reply or a missing reply, as on a broken connection, sets
// fFailed, and the error is freed here.
Property TakeProperty(xcb_connection_t* pConn, xcb_get_property_cookie_t cookie)
{
    Property property;
    xcb_generic_error_t* pError = nullptr;
    property.reply.reset(xcb_get_property_reply(pConn, cookie, &pError));
    property.fFailed = pError != nullptr || !property.reply;
    std::free(pError);
    return property;
}

// Like TakeProperty for other request kinds, except that an error also drops any reply, so callers
// only test for null.
template <typename T, typename Cookie, typename Fn>
Reply<T> TakeReply(xcb_connection_t* pConn, Cookie cookie, Fn fnReply)
{
    xcb_generic_error_t* pError = nullptr;
    Reply<T> reply(fnReply(pConn, cookie, &pError));
    if (pError) {
        std::free(pError);
        reply.reset();
    }
    return reply;
}

// Nothing when the property is missing; XCB_NONE when it is set to None.
std::optional<xcb_window_t> WindowOf(const Property& property)
{
    // Only a 32-bit WINDOW-typed value counts; a zero-length value of that type answers XCB_NONE.
    if (!property.Is(XCB_ATOM_WINDOW, 32))
        return std::nullopt;
    const std::vector<uint32_t> words = property.Words(XCB_ATOM_WINDOW);
    return words.empty() ? XCB_NONE : words.front();
}

bool SameHost(QByteArray machine)
{
    // The buffer is zeroed and gethostname is given one byte less than its size, so the name stays
    // terminated even when truncated.
    std::array<char, HOST_NAME_MAX + 1> buffer{};
    if (gethostname(buffer.data(), buffer.size() - 1) != 0)
        return false;
    QByteArray own(buffer.data());
    own = own.toLower();
    machine = machine.toLower();
    if (machine == own || machine == "localhost")
        return true;
    // A short name and a full name of the same host.
    const auto shortName = [](const QByteArray& name) { return name.left(name.indexOf('.')); };
    // indexOf gives -1 when there is no dot, and left(-1) keeps the whole name, so "box.lan" and
    // "box" both shorten to "box" and match.
    return shortName(machine) == shortName(own);
}

std::optional<QString> ExecutableOf(uint32_t pid)
{
    // 0 and values above INT_MAX are not usable as a pid, so they give nothing rather than a path.
    if (pid == 0 || pid > uint32_t(INT_MAX))
        return std::nullopt;
    return ProgramOfProcess(pid);
}

// Keeps one connection between probes and rebuilds it, with its root window, atoms and extension
// check, whenever it has broken.
class X11ForegroundProbe final : public IForegroundProbe {
public:
    X11ForegroundProbe() = default;
    ~X11ForegroundProbe() override { Disconnect(); }
    X11ForegroundProbe(const X11ForegroundProbe&) = delete;
    X11ForegroundProbe& operator=(const X11ForegroundProbe&) = delete;

    ForegroundWindow Probe() override;

private:
    // The requests about one window, sent together and read together.
    struct WindowQuery {
        xcb_get_property_cookie_t netWmName{};
        xcb_get_property_cookie_t wmName{};
        xcb_get_property_cookie_t windowType{};
        xcb_get_property_cookie_t netWmPid{};
        xcb_get_property_cookie_t clientMachine{};
        xcb_res_query_client_ids_cookie_t clientIds{};
        // fSent marks cookies that were really sent, so a default WindowQuery is neither read nor
        // discarded; fAskedClientIds marks the optional client-id request.
        bool fSent = false;
        bool fAskedClientIds = false;
    };

    bool EnsureConnected();
    void Disconnect();
    xcb_get_property_cookie_t AskProperty(xcb_window_t window, xcb_atom_t property, xcb_atom_t type,
                                          uint32_t words) const;
    WindowQuery SendWindowQuery(xcb_window_t window) const;
    void DiscardWindowQuery(const WindowQuery& query) const;
    ForegroundWindow ReadWindowQuery(const WindowQuery& query) const;
    xcb_window_t ClientOfFocus(xcb_window_t focus) const;
    xcb_window_t SearchClientBelow(xcb_window_t top, std::vector<xcb_window_t> level) const;

    xcb_connection_t* m_pConn = nullptr;
    xcb_window_t m_root = XCB_NONE;
    Atoms m_atoms;
    bool m_fHasRes = false;
};

bool X11ForegroundProbe::EnsureConnected()
{
    // A live connection is reused; a broken one is dropped and everything below is redone.
    if (m_pConn && !xcb_connection_has_error(m_pConn))
        return true;
    Disconnect();

    int intScreen = 0;
    // A null display name takes DISPLAY from the environment and stores the default screen number
    // in intScreen.
    xcb_connection_t* pConn = xcb_connect(nullptr, &intScreen);
    if (!pConn)
        return false;
    // xcb_connect returns a connection object even on failure, so the object is checked for errors
    // and still has to be freed.
    if (xcb_connection_has_error(pConn)) {
        xcb_disconnect(pConn);
        return false;
    }
    m_pConn = pConn;

    xcb_screen_iterator_t it = xcb_setup_roots_iterator(xcb_get_setup(pConn));
    // Steps forward to the default screen; a screen number past the last screen leaves it.rem at
    // 0, and the connection fails.
    for (int i = 0; it.rem && i < intScreen; ++i)
        xcb_screen_next(&it);
    if (!it.rem) {
        Disconnect();
        return false;
    }
    m_root = it.data->root;

    struct Name {
        const char* pszName;
        xcb_atom_t* pAtom;
    };
    const std::array<Name, 8> names{{
        {"_NET_SUPPORTING_WM_CHECK", &m_atoms.netSupportingWmCheck},
        {"_NET_ACTIVE_WINDOW", &m_atoms.netActiveWindow},
        {"_NET_WM_NAME", &m_atoms.netWmName},
        {"_NET_WM_PID", &m_atoms.netWmPid},
        {"_NET_WM_WINDOW_TYPE", &m_atoms.netWmWindowType},
        {"_NET_WM_WINDOW_TYPE_DESKTOP", &m_atoms.netWmWindowTypeDesktop},
        {"UTF8_STRING", &m_atoms.utf8String},
        {"WM_STATE", &m_atoms.wmState},
    }};
    // All eight intern requests are sent before any reply is read, so they cost one round trip
    // rather than eight.
    std::array<xcb_intern_atom_cookie_t, names.size()> cookies{};
    for (size_t i = 0; i < names.size(); ++i)
        cookies[i] = xcb_intern_atom(pConn, 0, uint16_t(std::strlen(names[i].pszName)), names[i].pszName);
    // Asks for the resource extension's data now, so its query travels together with the atom
    // requests.
    xcb_prefetch_extension_data(pConn, &xcb_res_id);
    bool fAtomsOk = true;
    for (size_t i = 0; i < names.size(); ++i) {
        auto reply = TakeReply<xcb_intern_atom_reply_t>(pConn, cookies[i], xcb_intern_atom_reply);
        if (reply)
            *names[i].pAtom = reply->atom;
        else
            fAtomsOk = false;
    }
    // One missing atom abandons the whole connection; the next Probe starts over.
    if (!fAtomsOk) {
        Disconnect();
        return false;
    }

    // Client ids (with the pid) came with version 1.2 of the extension.
    m_fHasRes = false;
    const xcb_query_extension_reply_t* pExtension = xcb_get_extension_data(pConn, &xcb_res_id);
    if (pExtension && pExtension->present) {
        auto version = TakeReply<xcb_res_query_version_reply_t>(pConn, xcb_res_query_version(pConn, 1, 2),
                                                                 xcb_res_query_version_reply);
        // Version 1.1 gives false; 1.2 and 2.0 give true.
        m_fHasRes = version && (version->server_major > 1 || (version->server_major == 1 && version->server_minor >= 2));
    }
    return !xcb_connection_has_error(pConn);
}

void X11ForegroundProbe::Disconnect()
{
    if (m_pConn)
        xcb_disconnect(m_pConn);
    m_pConn = nullptr;
    m_root = XCB_NONE;
    m_atoms = {};
    m_fHasRes = false;
}

xcb_get_property_cookie_t X11ForegroundProbe::AskProperty(xcb_window_t window, xcb_atom_t property,
                                                          xcb_atom_t type, uint32_t words) const
{
    // Reads from offset 0 up to words 32-bit units, without deleting the property.
    return xcb_get_property(m_pConn, 0, window, property, type, 0, words);
}

X11ForegroundProbe::WindowQuery X11ForegroundProbe::SendWindowQuery(xcb_window_t window) const
{
    WindowQuery query;
    // kNameWords words allow captions of up to 64 KiB.
    query.netWmName = AskProperty(window, m_atoms.netWmName, XCB_GET_PROPERTY_TYPE_ANY, kNameWords);
    query.wmName = AskProperty(window, XCB_ATOM_WM_NAME, XCB_GET_PROPERTY_TYPE_ANY, kNameWords);
    // The window types, pid and host are requested with fixed types and lengths; a pid property of
    // another type later reads as absent through Words.
    query.windowType = AskProperty(window, m_atoms.netWmWindowType, XCB_ATOM_ATOM, 64);
    query.netWmPid = AskProperty(window, m_atoms.netWmPid, XCB_ATOM_CARDINAL, 1);
    query.clientMachine = AskProperty(window, XCB_ATOM_WM_CLIENT_MACHINE, XCB_GET_PROPERTY_TYPE_ANY, 64);
    // The server-side pid is asked for only when EnsureConnected found version 1.2 or later.
    if (m_fHasRes) {
        xcb_res_client_id_spec_t spec{window, XCB_RES_CLIENT_ID_MASK_LOCAL_CLIENT_PID};
        query.clientIds = xcb_res_query_client_ids(m_pConn, 1, &spec);
        query.fAskedClientIds = true;
    }
    query.fSent = true;
    return query;
}

void X11ForegroundProbe::DiscardWindowQuery(const WindowQuery& query) const
{
    if (!query.fSent)
        return;
    // Replies that are never read are discarded, otherwise xcb would hold them until the
    // connection closes.
    for (const auto& cookie : {query.netWmName, query.wmName, query.windowType, query.netWmPid, query.clientMachine})
        xcb_discard_reply(m_pConn, cookie.sequence);
    if (query.fAskedClientIds)
        xcb_discard_reply(m_pConn, query.clientIds.sequence);
}

ForegroundWindow X11ForegroundProbe::ReadWindowQuery(const WindowQuery& query) const
{
    ForegroundWindow result;
    result.fFound = true;
    const Property netWmName = TakeProperty(m_pConn, query.netWmName);
    const Property wmName = TakeProperty(m_pConn, query.wmName);
    const Property windowType = TakeProperty(m_pConn, query.windowType);
    const Property netWmPid = TakeProperty(m_pConn, query.netWmPid);
    const Property clientMachine = TakeProperty(m_pConn, query.clientMachine);
    Reply<xcb_res_query_client_ids_reply_t> clientIds;
    if (query.fAskedClientIds)
        clientIds = TakeReply<xcb_res_query_client_ids_reply_t>(m_pConn, query.clientIds, xcb_res_query_client_ids_reply);
    // A broken connection gives a default-constructed ForegroundWindow instead of the result
    // already marked as found.
    if (xcb_connection_has_error(m_pConn))
        return {};

    // The requests run in order, so a window that fails the first one has
    // gone, and a pid found for its id could belong to a newer client.
    if (netWmName.fFailed || wmName.fFailed)
        return result;

    // _NET_WM_NAME is read as UTF-8. WM_NAME is read as UTF-8 only when it is typed UTF8_STRING,
    // and as Latin-1 otherwise. With neither present in 8-bit form, the caption is an empty string
    // rather than a null one.
    if (netWmName.Present() && netWmName.reply->format == 8)
        result.caption = QString::fromUtf8(netWmName.Bytes());
    else if (wmName.Present() && wmName.reply->format == 8)
        result.caption = wmName.reply->type == m_atoms.utf8String ? QString::fromUtf8(wmName.Bytes())
                                                                  : QString::fromLatin1(wmName.Bytes());
    else
        result.caption = QStringLiteral("");

    // A window that lists the desktop type among its types is marked as the desktop.
    for (uint32_t atom : windowType.Words(XCB_ATOM_ATOM))
        result.fIsDesktop = result.fIsDesktop || atom == m_atoms.netWmWindowTypeDesktop;

    std::optional<uint32_t> pid;
    if (clientIds) {
        // The server's own record of the client pid is preferred; the first value carrying the pid
        // mask is taken.
        for (auto it = xcb_res_query_client_ids_ids_iterator(clientIds.get()); it.rem && !pid;
             xcb_res_client_id_value_next(&it)) {
            if ((it.data->spec.mask & XCB_RES_CLIENT_ID_MASK_LOCAL_CLIENT_PID) &&
                xcb_res_client_id_value_value_length(it.data) >= 1)
                pid = *xcb_res_client_id_value_value(it.data);
        }
    }
    if (!pid) {
        // The window's own word for it holds only on this machine.
        const std::vector<uint32_t> words = netWmPid.Words(XCB_ATOM_CARDINAL);
        // A window with no WM_CLIENT_MACHINE is taken to be on this host.
        if (!words.empty() && (!clientMachine.Present() || SameHost(clientMachine.Bytes())))
            pid = words.front();
    }
    if (pid)
        result.processPath = ExecutableOf(*pid);
    return result;
}

// The client window for a focus without a window manager: up the tree to the
// window with WM_STATE, else the top-level window (or a client inside it).
xcb_window_t X11ForegroundProbe::ClientOfFocus(xcb_window_t focus) const
{
    // Each step sends the WM_STATE and tree requests together, then reads both; after kMaxWalkUp
    // steps without an answer, the last window reached is returned.
    xcb_window_t window = focus;
    for (int i = 0; i < kMaxWalkUp; ++i) {
        const auto stateCookie = AskProperty(window, m_atoms.wmState, XCB_GET_PROPERTY_TYPE_ANY, 0);
        const auto treeCookie = xcb_query_tree(m_pConn, window);
        const Property state = TakeProperty(m_pConn, stateCookie);
        const auto tree = TakeReply<xcb_query_tree_reply_t>(m_pConn, treeCookie, xcb_query_tree_reply);
        // A window with WM_STATE is the client; a window whose tree cannot be read is answered as
        // it stands.
        if (state.Present() || !tree)
            return window;
        // Reaching a child of the root means this is the top-level frame, and its client lies
        // somewhere among its children.
        if (tree->parent == m_root || tree->parent == XCB_NONE) {
            const xcb_window_t* pChildren = xcb_query_tree_children(tree.get());
            return SearchClientBelow(window, {pChildren, pChildren + xcb_query_tree_children_length(tree.get())});
        }
        window = tree->parent;
    }
    return window;
}

// A frame holds its client somewhere below; one batch of requests per level.
xcb_window_t X11ForegroundProbe::SearchClientBelow(xcb_window_t top, std::vector<xcb_window_t> level) const
{
    // Searches breadth-first: each level's WM_STATE requests go out at once, then its tree
    // requests, so a level costs two round trips.
    for (int depth = 0; depth < kMaxSearchDepth && !level.empty(); ++depth) {
        if (level.size() > kMaxSearchWindows)
            level.resize(kMaxSearchWindows);
        std::vector<xcb_get_property_cookie_t> stateCookies;
        for (xcb_window_t window : level)
            stateCookies.push_back(AskProperty(window, m_atoms.wmState, XCB_GET_PROPERTY_TYPE_ANY, 0));
        std::optional<xcb_window_t> found;
        // The first window in level order with WM_STATE wins; replies for the windows after it are
        // discarded unread.
        for (size_t i = 0; i < level.size(); ++i) {
            if (found)
                xcb_discard_reply(m_pConn, stateCookies[i].sequence);
            else if (TakeProperty(m_pConn, stateCookies[i]).Present())
                found = level[i];
        }
        if (found)
            return *found;

        std::vector<xcb_query_tree_cookie_t> treeCookies;
        for (xcb_window_t window : level)
            treeCookies.push_back(xcb_query_tree(m_pConn, window));
        std::vector<xcb_window_t> next;
        for (const auto& cookie : treeCookies) {
            const auto tree = TakeReply<xcb_query_tree_reply_t>(m_pConn, cookie, xcb_query_tree_reply);
            // A window that vanished in the meantime is skipped.
            if (!tree)
                continue;
            const xcb_window_t* pChildren = xcb_query_tree_children(tree.get());
            next.insert(next.end(), pChildren, pChildren + xcb_query_tree_children_length(tree.get()));
        }
        level = std::move(next);
    }
    // When no client turns up within kMaxSearchDepth levels, the top-level window stands for
    // itself.
    return top;
}

ForegroundWindow X11ForegroundProbe::Probe()
{
    // Declared first, so SIGPIPE stays blocked through connecting and every request below.
    SigPipeGuard guard;
    if (!EnsureConnected())
        return {};

    // Three independent requests share one round trip before any reply is read.
    const auto checkCookie = AskProperty(m_root, m_atoms.netSupportingWmCheck, XCB_ATOM_WINDOW, 1);
    const auto activeCookie = AskProperty(m_root, m_atoms.netActiveWindow, XCB_ATOM_WINDOW, 1);
    const auto focusCookie = xcb_get_input_focus(m_pConn);
    const std::optional<xcb_window_t> checkWindow = WindowOf(TakeProperty(m_pConn, checkCookie));
    const std::optional<xcb_window_t> active = WindowOf(TakeProperty(m_pConn, activeCookie));
    const auto focus = TakeReply<xcb_get_input_focus_reply_t>(m_pConn, focusCookie, xcb_get_input_focus_reply);
    if (xcb_connection_has_error(m_pConn))
        return {};

    // The EWMH path needs a supporting-check window that is not None and a readable
    // _NET_ACTIVE_WINDOW.
    if (checkWindow && *checkWindow != XCB_NONE && active) {
        // The window in front is asked for together with the check that the
        // window manager is alive, and dropped if it is not.
        const auto selfCookie = AskProperty(*checkWindow, m_atoms.netSupportingWmCheck, XCB_ATOM_WINDOW, 1);
        WindowQuery query;
        // When the active window is None or the root, no query is sent, and the probe then ends
        // with an empty result if the window manager checks out.
        if (*active != XCB_NONE && *active != m_root)
            query = SendWindowQuery(*active);
        const std::optional<xcb_window_t> self = WindowOf(TakeProperty(m_pConn, selfCookie));
        // The check window must name itself; one left behind by a window manager that has ended
        // fails this test, and the probe falls back to the input focus.
        if (self == checkWindow) {
            if (!query.fSent)
                return {};
            return ReadWindowQuery(query);
        }
        // The replies of an abandoned query are discarded before the focus path continues.
        DiscardWindowQuery(query);
    }

    const xcb_window_t focusWindow = focus ? focus->focus : xcb_window_t(XCB_NONE);
    // No focus, pointer-root focus or the root itself leaves no window to report.
    if (focusWindow == XCB_NONE || focusWindow == XCB_INPUT_FOCUS_POINTER_ROOT || focusWindow == m_root)
        return {};
    const xcb_window_t client = ClientOfFocus(focusWindow);
    // ClientOfFocus ignores errors itself, so the connection is checked before the client is
    // queried.
    if (xcb_connection_has_error(m_pConn))
        return {};
    return ReadWindowQuery(SendWindowQuery(client));
}

} // namespace

std::unique_ptr<IForegroundProbe> CreateForegroundProbe()
{
    return std::make_unique<X11ForegroundProbe>();
}

} // namespace platform
