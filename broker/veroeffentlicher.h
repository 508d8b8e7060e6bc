#pragma once
// Publishing to the broker on a thread of its own: it sends the outboxes in
// order (the oldest run first), keeps the participants' rows retained, and
// reconnects with a growing pause. Nothing here ever waits for the window or
// the live path, nor they for it: the journal writes the outbox, this thread
// reads it.
#include <chrono>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

#include "broker/broker_einstellungen.h"
#include "broker/nachricht.h"
#include "common/datei.h"

class Veroeffentlicher {
public:
    enum class Zustand { VERBINDET, VERBUNDEN, GETRENNT, ABGELEHNT };

    // What a followed receiver published: topic and payload, on the publishing thread.
    using Nachricht = std::function<void(std::string_view thema, std::string_view nutzlast)>;

    // `eigenes` names this run's outbox (empty until its first row);
    // `geaendert` is called on the publishing thread when the state changes;
    // `nachricht` gets the telegrams of the receivers `e.folgen` names.
    Veroeffentlicher(BrokerEinstellungen e, BrokerAdresse a, Pfad ordner, std::function<Pfad()> eigenes,
                     std::function<void()> geaendert = {}, Nachricht nachricht = {});
    ~Veroeffentlicher();
    Veroeffentlicher(const Veroeffentlicher&) = delete;
    Veroeffentlicher& operator=(const Veroeffentlicher&) = delete;

    // This receiver's row of a participant (protokoll.h), retained. Only the
    // latest values of each participant are kept, and they go at most once a
    // second each: a change within the second goes when it is over. Every
    // row goes again on every connection.
    void teilnehmer(TeilnehmerWerte w);
    // The participant's row goes: an empty retained message removes it.
    void teilnehmer_entfernen(uint32_t adresse);
    // Every row anew, as after a reset: all of `alle` go again, and the rows
    // of participants not among them are removed.
    void teilnehmer_alle(std::vector<TeilnehmerWerte> alle);
    // At most one row of a participant within this time.
    static constexpr std::chrono::milliseconds TEILNEHMER_ABSTAND{1000};

    // Sends what the outbox still holds, for at most `grenze`, then "offline",
    // and disconnects. Call after the journal has ended.
    void beenden(std::chrono::milliseconds grenze);

    Zustand zustand() const;
    // "Broker verbunden", "Broker getrennt (…)": for the overview's summary line.
    std::string zustand_text() const;

    struct Werk;

private:
    std::unique_ptr<Werk> werk_;
    std::thread thread_;
};
