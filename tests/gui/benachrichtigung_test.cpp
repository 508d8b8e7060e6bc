// Desktop notifications as the desktop gets them: a session bus of the
// test's own with Debian's notification daemon (dunst) on it, so the
// program's real call goes out through the toolkit and libnotify; what the
// daemon was asked to show is read back from it over the bus. The bell is
// heard as the X server tells its clients of it.
#include "tests/gui/gui_test.h"

#include <fcntl.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <X11/XKBlib.h>

#include <cstdio>
#include <cstdlib>
#include <regex>
#include <string>
#include <utility>
#include <vector>

#include "app/ids.h"
#include "app/uebersicht_fenster.h"
#include "tests/common/befehl.h"
#include "tests/common/test_files.h"
#include "receiver/link.h"
#include "tools/hidsim/hidsim.h"

namespace {

pid_t starten_mit_log(const std::string& log, std::vector<std::string> argumente)
{
    const pid_t pid = fork();
    if (pid == 0) {
        const int fd = open(log.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
        dup2(fd, 1);
        dup2(fd, 2);
        std::vector<char*> argv;
        for (std::string& a : argumente)
            argv.push_back(a.data());
        argv.push_back(nullptr);
        execvp(argv[0], argv.data());
        _exit(127);
    }
    return pid;
}

// A command's output; what it says on stderr (a daemon not yet there) is none of the test's.
std::string ausgabe(const std::string& befehl)
{
    return befehl_ausgabe(befehl + " 2>/dev/null");
}

void beenden(pid_t& pid)
{
    if (pid > 0) {
        kill(pid, SIGTERM);
        waitpid(pid, nullptr, 0);
    }
    pid = 0;
}

// Counts the bells rung on the test's display, through a connection of its own.
class Glocke {
public:
    Glocke() : x_(XOpenDisplay(nullptr))
    {
        int op, ev, fehler, major = XkbMajorVersion, minor = XkbMinorVersion;
        if (x_ && XkbQueryExtension(x_, &op, &ev, &fehler, &major, &minor)) {
            xkb_ereignis_ = ev;
            XkbSelectEvents(x_, XkbUseCoreKbd, XkbBellNotifyMask, XkbBellNotifyMask);
            XSync(x_, False);
        }
    }
    ~Glocke()
    {
        if (x_)
            XCloseDisplay(x_);
    }
    bool bereit() const { return xkb_ereignis_ >= 0; }
    int gelaeutet()
    {
        while (XPending(x_)) {
            XEvent e;
            XNextEvent(x_, &e);
            if (e.type == xkb_ereignis_ && reinterpret_cast<XkbEvent&>(e).any.xkb_type == XkbBellNotify)
                ++anzahl_;
        }
        return anzahl_;
    }

private:
    Display* x_;
    int xkb_ereignis_ = -1, anzahl_ = 0;
};

const char NOTIFY_AUFRUF[] = "dbus-send --session --print-reply --dest=org.freedesktop.Notifications "
                             "/org/freedesktop/Notifications ";

class BenachrichtigungTest : public GuiTest {
protected:
    void SetUp() override
    {
        GuiTest::SetUp();
        const char* alt = std::getenv("XDG_CONFIG_HOME");
        alter_konfig_ = alt ? alt : "";
        umgebung_setzen("XDG_CONFIG_HOME", dir_ + "/konfig");
        // The bus's socket in a folder whose name needs no escaping in a bus address.
        char vorlage[] = "/tmp/zevbus-XXXXXX";
        ASSERT_NE(mkdtemp(vorlage), nullptr);
        bus_ordner_ = vorlage;
        // No service folders: nothing is started by the bus behind the test's back.
        schreiben("bus.conf", "<!DOCTYPE busconfig PUBLIC \"-//freedesktop//DTD D-Bus Bus Configuration 1.0//EN\" "
                              "\"http://www.freedesktop.org/standards/dbus/1.0/busconfig.dtd\">\n"
                              "<busconfig><type>session</type><listen>unix:path=" + bus_ordner_ + "/bus</listen>"
                              "<auth>EXTERNAL</auth><policy context=\"default\"><allow send_destination=\"*\"/><allow receive_sender=\"*\"/>"
                              "<allow own=\"*\"/></policy></busconfig>\n");
        bus_ = starten_mit_log(dir_ + "/bus.log", {"dbus-daemon", "--nofork", "--config-file=" + dir_ + "/bus.conf"});
        umgebung_setzen("DBUS_SESSION_BUS_ADDRESS", "unix:path=" + bus_ordner_ + "/bus");
        ASSERT_TRUE(warte_bis([&] { return std::filesystem::exists(bus_ordner_ + "/bus"); }));
        schreiben("dunstrc", "");
        dunst_ = starten_mit_log(dir_ + "/dunst.log", {"dunst", "-conf", dir_ + "/dunstrc"});
        ASSERT_TRUE(warte_bis([&] {
            wxMilliSleep(50);
            return ausgabe("dbus-send --session --print-reply --dest=org.freedesktop.DBus /org/freedesktop/DBus "
                           "org.freedesktop.DBus.NameHasOwner string:org.freedesktop.Notifications")
                       .find("boolean true") != std::string::npos;
        })) << lesen("dunst.log");
        schreiben("konfig.vlk", "Eintrag: Zimmer M\xfcller\t064 226 001 000 001\r\n"
                                "Eintrag: Bad & WC\t005 000 000 000 001\r\n");
        hidsim::plug();
        starten();
    }
    void TearDown() override
    {
        GuiTest::TearDown();
        beenden(dunst_);
        beenden(bus_);
        umgebung_setzen("DBUS_SESSION_BUS_ADDRESS", "");
        umgebung_setzen("XDG_CONFIG_HOME", alter_konfig_);
        std::error_code ec;
        std::filesystem::remove_all(bus_ordner_, ec);
    }

    // Title and text of every notification the daemon was asked to show, oldest first.
    std::vector<std::pair<std::string, std::string>> gezeigt()
    {
        // Shown ones go to the daemon's history when closed.
        ausgabe(std::string(NOTIFY_AUFRUF) + "org.dunstproject.cmd0.NotificationCloseAll");
        const std::string h = ausgabe(std::string(NOTIFY_AUFRUF) + "org.dunstproject.cmd0.NotificationListHistory");
        static const std::regex feld("string \"(body|summary)\"\\s*variant\\s*string \"([^\"]*)\"");
        std::vector<std::pair<std::string, std::string>> out;
        std::string body;
        for (std::sregex_iterator i(h.begin(), h.end(), feld), e; i != e; ++i) {
            if ((*i)[1] == "body")
                body = (*i)[2];
            else
                out.insert(out.begin(), {(*i)[2], body});
        }
        return out;
    }
    bool zeigt(const std::vector<std::pair<std::string, std::string>>& erwartet)
    {
        return warte_bis([&] {
            wxMilliSleep(50);
            return gezeigt() == erwartet;
        }, 30000);
    }
    void ankreuzen(wxCheckBox* box, bool wert)
    {
        box->SetValue(wert);
        wxCommandEvent event(wxEVT_CHECKBOX, box->GetId());
        event.SetInt(wert);
        event.SetEventObject(box);
        box->GetEventHandler()->ProcessEvent(event);
    }

    std::string alter_konfig_, bus_ordner_;
    pid_t bus_ = 0, dunst_ = 0;
};

} // namespace

TEST_F(BenachrichtigungTest, TellsTheDesktopOncePerStateAndTheOverviewSwitchesItOff)
{
    Glocke glocke;
    ASSERT_TRUE(glocke.bereit());
    // A low battery, then its next telegram still low: one notification.
    senden("RX;070;001;064;226;001;000;129");
    EXPECT_TRUE(zeigt({{"low batt", "Zimmer M\xC3\xBCller (123456)"}})) << lesen("dunst.log");
    senden("RX;070;001;064;226;001;000;129");

    // Switched off in the overview, kept with the user's settings; the sound
    // is off by default and only offered with the notifications.
    menu(ID_MNU_UEBERSICHT);
    UebersichtFenster* f = frame_->WxUebersicht;
    ASSERT_NE(f, nullptr);
    EXPECT_TRUE(f->WxBenachrichtigen->GetValue());
    EXPECT_FALSE(f->WxTon->GetValue());
    ankreuzen(f->WxBenachrichtigen, false);
    EXPECT_FALSE(f->WxTon->IsEnabled());
    EXPECT_NE(lesen("konfig/zev-datalogger.conf").find("Benachrichtigungen=0"), std::string::npos);
    senden("RX;070;001;005;000;000;000;017");  // a pilot-tone failure
    laufen_lassen(3000);
    EXPECT_EQ(gezeigt().size(), 1u) << "nothing is told while switched off";

    // On again: what began meanwhile stays untold; what begins now is told,
    // the name shown as written although the desktop reads markup.
    ankreuzen(f->WxBenachrichtigen, true);
    EXPECT_TRUE(f->WxTon->IsEnabled());
    // With the bell, this time: the only one rung.
    ankreuzen(f->WxTon, true);
    senden("RX;070;001;005;000;000;000;129");
    EXPECT_TRUE(zeigt({{"low batt", "Zimmer M\xC3\xBCller (123456)"}, {"low batt", "Bad &amp; WC (5)"}}));
    EXPECT_TRUE(warte_bis([&] { return glocke.gelaeutet() > 0; }));
    EXPECT_EQ(glocke.gelaeutet(), 1);
}

TEST_F(BenachrichtigungTest, TellsAReceiverGoneForTenSeconds)
{
    ASSERT_TRUE(warte_bis([&] { return verbunden == 1; }));
    hidsim::unplug();
    ASSERT_TRUE(warte_bis([&] { return verbunden == 0; }));
    EXPECT_TRUE(zeigt({{"Empf\xC3\xA4nger getrennt", "seit 10 s keine Verbindung"}})) << lesen("dunst.log");
}
