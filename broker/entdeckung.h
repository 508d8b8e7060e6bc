#pragma once
// Home Assistant's MQTT device discovery: our receiver as a device, and each
// directory participant as a device behind it, whose entities read the
// participant's retained row (protokoll.h) through templates on its fields.
// Plain C++, no network.
#include <cstdint>
#include <string>
#include <string_view>

#include "broker/broker_einstellungen.h"

// An id for a discovery topic and the unique ids: `name` (a topic level) with
// only [a-zA-Z0-9-] kept and every other byte as "_" and its two hex digits,
// so two names never give one id and no name brings a level of its own. No
// id so made holds "__": it parts the names in the ids below.
std::string ha_kennung(std::string_view name);

// "zev__<Standort>__<Empfänger>", each through ha_kennung of its topic level:
// one id per receiver of a site, as its topics are.
std::string ha_empfaenger_id(const BrokerEinstellungen& e);
// "zev__<Standort>__<Empfänger>__<Adresse>"; an entity's unique id adds "__<entity>".
std::string ha_teilnehmer_id(const BrokerEinstellungen& e, uint32_t adresse);
// homeassistant/device/<id>/config
std::string ha_thema(const std::string& id);

// Our receiver: a connectivity entity on its status topic.
std::string ha_empfaenger_config(const BrokerEinstellungen& e);
// A participant named `name` (UTF-8), `via_device` our receiver, available
// while our receiver's status says "online": reachable (heard and not
// overdue), battery low, problem (pilot-tone failure), signal (0 to 255, as
// the row has it), last heard (ISO 8601), and each telegram of its address
// other than an alive message as the event "ruf".
std::string ha_teilnehmer_config(const BrokerEinstellungen& e, uint32_t adresse, const std::string& name);
