// Following another receiver of the site through Debian's broker: what it
// publishes reaches this program's overview and histories, never its log table, and
// hostile messages on its topic are dropped and counted.
#include "tests/gui/gui_test.h"

#include <fcntl.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <string>
#include <vector>

#include <wx/stdpaths.h>

#include "app/ids.h"
#include "app/uebersicht_fenster.h"
#include "app/verlauf_fenster.h"
#include "archiv/archiv.h"
#include "broker/broker_einstellungen.h"
#include "overview/uebersicht.h"
#include "tests/broker/testbroker.h"
#include "tools/hidsim/hidsim.h"

namespace {

const char B_THEMA[] = "zev/Klinik/Haus B/telegramm";

// A telegram as "Haus B" publishes it, each with the next number of its run.
std::string telegramm_b(const std::string& name, uint32_t adresse, int signal,
                        const std::string& zeit = "2026-12-16T10:00:01.250+01:00")
{
    static uint64_t nr = 0;
    return "{\"zeit\":\"" + zeit + "\",\"nr\":" + std::to_string(++nr) + ",\"lauf\":\"b\",\"name\":\"" + name +
           "\",\"adresse\":" + std::to_string(adresse) + ",\"status\":1,\"rufart\":1,\"rufart_text\":\"Taster REQ\","
           "\"signal\":" + std::to_string(signal) + ",\"low_batt\":false,\"pilotton_ausfall\":false,\"k\":false,"
           "\"por\":false,\"lebendmeldung\":false}";
}

class FolgenTest : public GuiTest {
protected:
    void SetUp() override
    {
        GuiTest::SetUp();
        broker_.starten(dir_);
        ASSERT_TRUE(broker_.laeuft());
        port_ = broker_.port();
        schreiben("konfig.vlk", "Eintrag: Zimmer M\xfcller\t064 226 001 000 001\r\n"
                                "Eintrag: Zentrale\t001 002 003 004 127\r\n");
        BrokerEinstellungen& e = broker_einstellungen();
        e = BrokerEinstellungen{};
        e.an = true;
        e.url = "mqtt://127.0.0.1:" + std::to_string(port_);
        e.standort = "Klinik";
        e.empfaenger = "Haus A";
        e.folgen = "Haus B, Haus A";
        hidsim::plug();
        starten();
    }
    void TearDown() override
    {
        if (b_ > 0) {
            kill(b_, SIGKILL);
            waitpid(b_, nullptr, 0);
        }
        GuiTest::TearDown();
        broker_einstellungen() = BrokerEinstellungen{};
        broker_.beenden();
    }

    // Published on `thema` by mosquitto_pub, byte for byte from a file; empty as a message without payload.
    void veroeffentlichen(const std::string& nutzlast, const std::string& thema = B_THEMA)
    {
        schreiben("nutzlast", nutzlast);
        const std::string befehl = "mosquitto_pub -h 127.0.0.1 -p " + std::to_string(port_) + " -q 1 -t '" + thema +
                                   (nutzlast.empty() ? "' -n" : "' -f '" + dir_ + "/nutzlast'");
        ASSERT_EQ(std::system(befehl.c_str()), 0) << befehl;
    }

    // Connected, and our subscription has Haus B's telegrams: the central
    // unit's, published again until it has arrived.
    void abonniert()
    {
        ASSERT_TRUE(warte_bis([&] {
            return frame_->uebersicht().zusammenfassung().find("Broker verbunden") != std::string::npos;
        }));
        ASSERT_TRUE(warte_bis(
            [&] {
                veroeffentlichen(telegramm_b("Zentrale", 67305985, 90));
                return warte_bis([&] { return zeile("Zentrale") == "Haus B|90"; }, 500);
            },
            30000));
    }

    // "best receiver|its signal|Telegramme" of the overview row of `name`; empty without one.
    std::string zeile(const std::string& name)
    {
        Uebersicht& u = frame_->uebersicht();
        u.ordnen();
        for (size_t z = 0; z < u.zeilen(); ++z)
            if (u.text(z, Uebersicht::NAME) == name)
                return u.text(z, Uebersicht::BESTER) + "|" + u.text(z, Uebersicht::SIGNAL_DORT);
        return "";
    }

    // The program without a window as receiver "Haus B" of the same site, with
    // a simulated receiver of its own and its own data folder; its simulator's
    // command line is returned.
    std::string haus_b_starten()
    {
        const std::string bau = wxPathOnly(wxStandardPaths::Get().GetExecutablePath()).utf8_string();
        const std::string sock = dir_ + "/b.sock", daten = dir_ + "/daten_b", url = "mqtt://127.0.0.1:" + std::to_string(port_);
        b_ = fork();
        if (b_ == 0) {
            const std::string log = dir_ + "/b.err", programm = bau + "/zev-datalogger", sim = bau + "/libhidsim.so";
            const int fd = open(log.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
            dup2(fd, 2);
            setenv("HIDSIM_SOCKET", sock.c_str(), 1);
            setenv("HIDSIM_START", "plugged", 1);
            setenv("XDG_DATA_HOME", daten.c_str(), 1);
            setenv("LD_PRELOAD", sim.c_str(), 1);
            // Under AddressSanitizer the simulator preloaded comes before its runtime.
            const char* asan = std::getenv("ASAN_OPTIONS");
            const std::string asan_neu = std::string(asan ? asan : "") + ":verify_asan_link_order=0:detect_leaks=0";
            setenv("ASAN_OPTIONS", asan_neu.c_str(), 1);
            unsetenv("DISPLAY");
            execl(programm.c_str(), programm.c_str(), "--ohne-fenster", "--broker", url.c_str(), "--standort", "Klinik",
                  "--empfaenger", "Haus B", static_cast<char*>(nullptr));
            _exit(127);
        }
        // The socket's file is there before it takes connections: wait until it answers.
        const std::string hidsim = bau + "/hidsim --socket '" + sock + "'";
        EXPECT_TRUE(warte_bis([&] { return std::system((hidsim + " stats >/dev/null 2>&1").c_str()) == 0; }));
        return hidsim;
    }

    Testbroker broker_;
    int port_ = 0;
    pid_t b_ = -1;
};

TEST_F(FolgenTest, TheOtherReceiversTelegramsFeedTheOverviewOnly)
{
    senden("RX;050;001;064;226;001;000;001");
    ASSERT_EQ(zeilen(), 2);  // "verbunden" and the telegram
    ASSERT_TRUE(warte_bis([&] {
        return frame_->uebersicht().zusammenfassung().find("Broker verbunden") != std::string::npos;
    })) << frame_->uebersicht().zusammenfassung();
    // The subscription follows the connection: published again until it has arrived.
    ASSERT_TRUE(warte_bis(
        [&] {
            veroeffentlichen(telegramm_b("Zentrale", 67305985, 90));
            return warte_bis([&] { return !zeile("Zentrale").empty() && zeile("Zentrale") != "|"; }, 500);
        },
        30000));
    veroeffentlichen(telegramm_b("Zimmer M\xc3\xbcller", 123456, 80));
    // Heard only by Haus B; heard better by Haus B than by us.
    EXPECT_TRUE(warte_bis([&] { return zeile("Zimmer M\xc3\xbcller") == "Haus B|80"; })) << zeile("Zimmer M\xc3\xbcller");
    EXPECT_EQ(zeile("Zentrale"), "Haus B|90");
    EXPECT_EQ(frame_->uebersicht().zusammenfassung().substr(0, 15), "2 von 2 geh\xC3\xB6rt");
    EXPECT_EQ(frame_->uebersicht().empfaenger(), (std::vector<std::string>{"Haus A", "Haus B"}));
    // The log table stays our own receiver's.
    EXPECT_EQ(zeilen(), 2);

    // On request one signal column per receiver.
    menu(ID_MNU_UEBERSICHT);
    UebersichtFenster* fenster = frame_->WxUebersicht;
    ASSERT_NE(fenster, nullptr);
    EXPECT_EQ(fenster->WxListe->GetColumnCount(), Uebersicht::JE_EMPFAENGER);
    fenster->WxJeEmpfaenger->SetValue(true);
    wxCommandEvent klick(wxEVT_CHECKBOX, fenster->WxJeEmpfaenger->GetId());
    klick.SetEventObject(fenster->WxJeEmpfaenger);
    fenster->WxJeEmpfaenger->GetEventHandler()->ProcessEvent(klick);
    ASSERT_EQ(fenster->WxListe->GetColumnCount(), Uebersicht::JE_EMPFAENGER + 2);
    wxListItem kopf;
    kopf.SetMask(wxLIST_MASK_TEXT);
    fenster->WxListe->GetColumn(Uebersicht::JE_EMPFAENGER + 1, kopf);
    EXPECT_EQ(kopf.GetText(), "Signal Haus B");
    EXPECT_EQ(fenster->WxListe->GetItemText(0, Uebersicht::JE_EMPFAENGER).utf8_string(), "50");
    EXPECT_EQ(fenster->WxListe->GetItemText(0, Uebersicht::JE_EMPFAENGER + 1).utf8_string(), "80");
}

TEST_F(FolgenTest, AHistoryShowsTheOtherReceiversTelegramsBesideOurOwn)
{
    senden("RX;050;001;064;226;001;000;001");
    ASSERT_TRUE(warte_bis([&] {
        return frame_->uebersicht().zusammenfassung().find("Broker verbunden") != std::string::npos;
    }));
    ASSERT_TRUE(warte_bis(
        [&] {
            veroeffentlichen(telegramm_b("Zimmer M\xc3\xbcller", 123456, 80));
            return warte_bis([&] { return zeile("Zimmer M\xc3\xbcller") == "Haus B|80"; }, 500);
        },
        30000));
    // A double-click on its overview row, as the list reports it.
    menu(ID_MNU_UEBERSICHT);
    UebersichtListe* liste = frame_->WxUebersicht->WxListe;
    ASSERT_EQ(liste->GetItemText(0, Uebersicht::NAME), L"Zimmer Müller");
    wxListEvent event(wxEVT_LIST_ITEM_ACTIVATED, liste->GetId());
    event.m_itemIndex = 0;
    event.SetEventObject(liste);
    liste->GetEventHandler()->ProcessEvent(event);
    VerlaufFenster* v = nullptr;
    for (wxWindow* kind : frame_->GetChildren())
        if (auto* f = dynamic_cast<VerlaufFenster*>(kind))
            v = f;
    ASSERT_NE(v, nullptr);
    const auto spalte = [&](int s) {
        std::vector<std::string> out;
        for (long z = 0; z < v->WxListe->GetItemCount(); ++z)
            out.push_back(v->WxListe->GetItemText(z, s).utf8_string());
        return out;
    };
    ASSERT_EQ(v->WxListe->GetColumnCount(), Verlauf::EMPFAENGER + 1);
    wxListItem kopf;
    kopf.SetMask(wxLIST_MASK_TEXT);
    v->WxListe->GetColumn(Verlauf::EMPFAENGER, kopf);
    EXPECT_EQ(kopf.GetText(), L"Empfänger");
    // Haus B's telegram is of 10:00 this morning, ours of now: in time order.
    ASSERT_TRUE(warte_bis([&] { return v->WxListe->GetItemCount() == 2; }));
    EXPECT_EQ(spalte(Verlauf::EMPFAENGER), (std::vector<std::string>{"Haus B", "Haus A"}));
    EXPECT_EQ(spalte(Verlauf::SIGNAL), (std::vector<std::string>{"80", "50"}));
    EXPECT_EQ(spalte(Verlauf::ZEIT)[1], zelle(1, 0));

    // One that waited out an outage comes late with its own older time and goes
    // in at it; the chosen telegram stays chosen.
    v->WxListe->SetItemState(1, wxLIST_STATE_SELECTED, wxLIST_STATE_SELECTED);
    veroeffentlichen(telegramm_b("Zimmer M\xc3\xbcller", 123456, 70, "2026-12-16T09:59:59.000+01:00"));
    ASSERT_TRUE(warte_bis([&] { return v->WxListe->GetItemCount() == 3; }));
    EXPECT_EQ(spalte(Verlauf::SIGNAL), (std::vector<std::string>{"70", "80", "50"}));
    EXPECT_EQ(v->WxListe->GetNextItem(-1, wxLIST_NEXT_ALL, wxLIST_STATE_SELECTED), 2);

    // "Im Log zeigen" is for our own telegrams only: another receiver's has no row there.
    const auto im_log_zeigen = [&](long z) {
        v->WxListe->SetItemState(z, wxLIST_STATE_SELECTED, wxLIST_STATE_SELECTED);
        v->WxImLogZeigen->UpdateWindowUI();
        const bool an = v->WxImLogZeigen->IsEnabled();
        wxCommandEvent knopf(wxEVT_BUTTON, v->WxImLogZeigen->GetId());
        knopf.SetEventObject(v->WxImLogZeigen);
        v->WxImLogZeigen->GetEventHandler()->ProcessEvent(knopf);
        return an;
    };
    frame_->WxLogGrid->GoToCell(0, 0);
    EXPECT_FALSE(im_log_zeigen(1));
    EXPECT_EQ(frame_->WxLogGrid->GetGridCursorRow(), 0);
    EXPECT_TRUE(im_log_zeigen(2));
    EXPECT_EQ(frame_->WxLogGrid->GetGridCursorRow(), 1);

    // The log table stays our own receiver's.
    EXPECT_EQ(zeilen(), 2);
    EXPECT_EQ(zelle(1, 1), "Zimmer M\xc3\xbcller");
}

TEST_F(FolgenTest, TwoProgramsAsTwoReceiversOfOneSiteGiveOneOverview)
{
    const std::string hidsim_b = haus_b_starten();
    senden("RX;050;001;064;226;001;000;001");
    ASSERT_TRUE(warte_bis([&] {
        return frame_->uebersicht().zusammenfassung().find("Broker verbunden") != std::string::npos;
    }));
    // Haus B hears the central unit, which we do not; again until our subscription has it.
    const std::string senden_b = hidsim_b + " send 'RX;070;001;001;002;003;004;001' >/dev/null";
    ASSERT_TRUE(warte_bis(
        [&] {
            EXPECT_EQ(std::system(senden_b.c_str()), 0);
            return warte_bis([&] { return zeile("Zentrale") == "Haus B|70"; }, 1000);
        },
        30000))
        << zeile("Zentrale") << " " << lesen("b.err");
    EXPECT_EQ(zeile("Zimmer M\xc3\xbcller"), "Haus A|50");
    EXPECT_EQ(frame_->uebersicht().zusammenfassung().substr(0, 15), "2 von 2 geh\xC3\xB6rt");
    EXPECT_EQ(zeilen(), 2);
}

TEST_F(FolgenTest, HostileMessagesAreDroppedAndCounted)
{
    ASSERT_NO_FATAL_FAILURE(abonniert());
    const std::string gut = telegramm_b("Zentrale", 67305985, 90);
    std::string signal_als_text = gut;
    signal_als_text.replace(gut.find("\"signal\":90"), 11, "\"signal\":\"90\"");
    const std::vector<std::string> feindlich = {
        "{\"lauf\":\"" + std::string(5000, 'x') + "\"}",  // oversized
        gut.substr(0, 60),                                 // truncated
        signal_als_text,                                   // wrong type
        telegramm_b("x", 7, 300),                          // signal out of range
        telegramm_b("Zimm\xfcr", 7, 10),                   // invalid UTF-8
        telegramm_b("\xc0\xaf", 7, 10),                    // overlong UTF-8
        "{\"a\":[[[[[[[[{}]]]]]]]]}",                      // nested junk
        gut + gut,                                         // two in one
        "",                                                // none at all
    };
    for (const std::string& n : feindlich)
        veroeffentlichen(n);
    // Behind them a good one: once it is in, the others have been judged.
    veroeffentlichen(telegramm_b("Nachzügler", 4242, 33));
    EXPECT_TRUE(warte_bis([&] { return zeile("Nachz\xc3\xbcgler") == "Haus B|33"; }));
    EXPECT_TRUE(warte_bis([&] {
        return frame_->uebersicht().zusammenfassung().find(std::to_string(feindlich.size()) +
                                                           " Nachrichten abgewiesen") != std::string::npos;
    })) << frame_->uebersicht().zusammenfassung();
    // Nothing of them reached the store either: the good ones did, as often as the overview counted them.
    ASSERT_TRUE(frame_->archiv());
    const auto gespeichert = [&](uint32_t adresse) {
        uint64_t n = 0;
        frame_->archiv()->wiedergeben(
            [&](const ArchivTelegramm& a) { n += a.t.adresse == adresse && a.empfaenger == "Haus B"; });
        return n;
    };
    EXPECT_TRUE(warte_bis([&] { return gespeichert(4242) == 1; }));
    EXPECT_EQ(gespeichert(7), 0u);
    Uebersicht& u = frame_->uebersicht();
    u.ordnen();
    for (size_t z = 0; z < u.zeilen(); ++z) {
        if (u.text(z, Uebersicht::NAME) == "Zentrale") {
            EXPECT_EQ(std::to_string(gespeichert(67305985)), u.text(z, Uebersicht::TELEGRAMME));
        }
    }
    // The program goes on: our own receiver still logs.
    senden("RX;050;001;064;226;001;000;001");
    EXPECT_EQ(zeile("Zimmer M\xc3\xbcller"), "Haus A|50");
}

TEST_F(FolgenTest, AFollowedReceiversBacklogIsTakenWhole)
{
    ASSERT_NO_FATAL_FAILURE(abonniert());
    // What the overview counted for the followed rooms.
    const auto gezaehlt = [&] {
        Uebersicht& u = frame_->uebersicht();
        u.ordnen();
        uint64_t n = 0;
        for (size_t z = 0; z < u.zeilen(); ++z)
            if (u.text(z, Uebersicht::NAME).rfind("Zimmer ", 0) == 0 && u.text(z, Uebersicht::NAME) != "Zimmer M\xc3\xbcller")
                n += std::stoull(u.text(z, Uebersicht::TELEGRAMME));
        return n;
    };
    // 3000 as fast as the broker takes them, as a backlog after an outage
    // goes out; the broker has Debian's limits (1000 queued per client).
    constexpr uint64_t N = 3000;
    std::string zeilen_b;
    for (uint64_t i = 0; i < N; ++i)
        zeilen_b += telegramm_b("Zimmer " + std::to_string(i % 50), uint32_t(1000 + i % 50), 60) + "\n";
    schreiben("rueckstand", zeilen_b);
    const std::string befehl = "mosquitto_pub -h 127.0.0.1 -p " + std::to_string(port_) + " -q 1 -t '" + B_THEMA +
                               "' -l < '" + dir_ + "/rueckstand'";
    ASSERT_EQ(std::system(befehl.c_str()), 0) << befehl;
    EXPECT_TRUE(warte_bis([&] { return gezaehlt() == N; }, 60000))
        << gezaehlt() << " of " << N << "; " << frame_->uebersicht().zusammenfassung();
    EXPECT_EQ(lesen("broker.log").find("dropped"), std::string::npos) << lesen("broker.log");
    // What was taken is counted once; nothing is said missing.
    Uebersicht& u = frame_->uebersicht();
    EXPECT_EQ(u.zusammenfassung().find("fehl"), std::string::npos) << u.zusammenfassung();

    // The same again, as a broker that kept them hands them over once more: nothing counts twice.
    ASSERT_EQ(std::system(befehl.c_str()), 0) << befehl;
    veroeffentlichen(telegramm_b("Nachz\xc3\xbcgler", 4242, 33));
    ASSERT_TRUE(warte_bis([&] { return zeile("Nachz\xc3\xbcgler") == "Haus B|33"; }, 60000));
    EXPECT_EQ(gezaehlt(), N);
}

} // namespace
