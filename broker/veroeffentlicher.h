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

#include "broker/broker_einstellungen.h"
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

    // A participant's row for zev/<Standort>/teilnehmer/<Adresse>; only the latest is kept.
    void teilnehmer(uint32_t adresse, std::string json);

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

// zev/<Standort>/<Empfänger>/telegramm and …/status, zev/<Standort>/teilnehmer/<Adresse>.
std::string thema(const BrokerEinstellungen& e, const std::string& blatt);
std::string teilnehmer_thema(const BrokerEinstellungen& e, uint32_t adresse);
