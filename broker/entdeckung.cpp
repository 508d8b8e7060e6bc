#include "broker/entdeckung.h"

#include "broker/nachricht.h"
#include "broker/protokoll.h"
#include "common/programm.h"

namespace {

using namespace protokoll;

// The name of field `i` of a participant's row in a template.
std::string z(TeilnehmerFeld i)
{
    return "value_json." + std::string(TEILNEHMER_FELDER[i]);
}

std::string t(TelegrammFeld i)
{
    return "value_json." + std::string(TELEGRAMM_FELDER[i]);
}

std::string an_wenn(const std::string& bedingung)
{
    return "{{ 'ON' if " + bedingung + " else 'OFF' }}";
}

// ,"key":"value" (`wert` as a JSON string).
void paar(std::string& out, std::string_view key, const std::string& wert)
{
    if (out.back() != '{')
        out += ',';
    out += '"';
    out += key;
    out += "\":";
    out += json_text(wert);
}

// One entity of "components", under its id.
struct Teil {
    const char* id;
    const char* plattform;
    const char* klasse;  // device_class; none when null
    const char* name;
    std::string vorlage;  // value_template
    std::string extra;    // further "key":value pairs, comma first, as JSON
};

std::string bauteile(const std::string& id, const Teil* teile, size_t n)
{
    std::string out = "{";
    for (size_t i = 0; i < n; ++i) {
        const Teil& k = teile[i];
        if (i)
            out += ',';
        out += '"';
        out += k.id;
        out += "\":{";
        paar(out, "platform", k.plattform);
        paar(out, "unique_id", id + "__" + k.id);
        paar(out, "name", k.name);
        if (k.klasse)
            paar(out, "device_class", k.klasse);
        if (!k.vorlage.empty())
            paar(out, "value_template", k.vorlage);
        out += k.extra;
        out += '}';
    }
    out += '}';
    return out;
}

std::string herkunft()
{
    return "{\"name\":\"" ZEV_PROGRAMM "\"}";
}

} // namespace

std::string ha_kennung(std::string_view name)
{
    static const char HEX[] = "0123456789abcdef";
    std::string out;
    out.reserve(name.size());
    for (const char c : name) {
        const unsigned char b = static_cast<unsigned char>(c);
        if ((b >= '0' && b <= '9') || b == '-' || (b >= 'a' && b <= 'z') || (b >= 'A' && b <= 'Z')) {
            out += c;
        } else {
            out += '_';
            out += HEX[b >> 4];
            out += HEX[b & 15];
        }
    }
    return out;
}

std::string ha_empfaenger_id(const BrokerEinstellungen& e)
{
    return "zev__" + ha_kennung(thema_teil(e.standort)) + "__" + ha_kennung(thema_teil(e.empfaenger));
}

std::string ha_teilnehmer_id(const BrokerEinstellungen& e, uint32_t adresse)
{
    return ha_empfaenger_id(e) + "__" + std::to_string(adresse);
}

std::string ha_thema(const std::string& id)
{
    return std::string(HA_VORNE) + "/device/" + id + "/config";
}

std::string ha_empfaenger_config(const BrokerEinstellungen& e)
{
    const std::string id = ha_empfaenger_id(e);
    const Teil teile[] = {
        {"verbunden", "binary_sensor", "connectivity", "Verbunden", "",
         ",\"state_topic\":" + json_text(thema(e, STATUS)) + ",\"payload_on\":\"online\",\"payload_off\":\"offline\""},
    };
    std::string geraet = "{";
    paar(geraet, "name", "Empfänger " + thema_teil(e.empfaenger) + " (" + thema_teil(e.standort) + ")");
    paar(geraet, "model", "Empfänger");
    geraet += ",\"identifiers\":[" + json_text(id) + "]}";
    return "{\"device\":" + geraet + ",\"origin\":" + herkunft()
           + ",\"components\":" + bauteile(id, teile, sizeof teile / sizeof *teile) + ",\"qos\":1}";
}

std::string ha_teilnehmer_config(const BrokerEinstellungen& e, uint32_t adresse, const std::string& name)
{
    const std::string id = ha_teilnehmer_id(e, adresse);
    const std::string a = std::to_string(adresse);
    // The event reads the telegrams of all participants: its template keeps
    // this one's, and what renders empty Home Assistant passes over.
    const std::string ruf = "{% if " + t(T_ADRESSE) + " == " + a + " and not " + t(T_LEBENDMELDUNG)
                            + " %}{\"event_type\":\"ruf\",\"" + std::string(TELEGRAMM_FELDER[T_RUFART]) + "\":{{ "
                            + t(T_RUFART) + " }},\"" + std::string(TELEGRAMM_FELDER[T_RUFART_TEXT]) + "\":{{ "
                            + t(T_RUFART_TEXT) + " | tojson }}}{% endif %}";
    const Teil teile[] = {
        {"erreichbar", "binary_sensor", "connectivity", "Erreichbar",
         an_wenn(z(P_GEHOERT) + " and not " + z(P_UEBERFAELLIG)), ""},
        {"batterie", "binary_sensor", "battery", "Batterie", an_wenn(z(P_LOW_BATT)), ""},
        {"pilotton", "binary_sensor", "problem", "Pilotton-Ausfall", an_wenn(z(P_PILOTTON_AUSFALL)), ""},
        // 0 to 255 as the receiver reports it: no dB or dBm, which the
        // signal_strength class would require, so no class and no unit. The
        // site's view, as the rest: the receiver that hears it best.
        {"signal", "sensor", nullptr, "Signal",
         "{{ " + z(P_SIGNAL_BESTES) + " if " + z(P_SIGNAL_BESTES) + " is not none else 'None' }}",
         ",\"state_class\":\"measurement\",\"icon\":\"mdi:signal\""},
        // "None" is Home Assistant's word for no value.
        {"zuletzt", "sensor", "timestamp", "Zuletzt gehört", "{{ " + z(P_ZULETZT_STANDORT) + " or 'None' }}", ""},
        {"ruf", "event", nullptr, "Ruf", ruf,
         ",\"state_topic\":" + json_text(thema(e, TELEGRAMM)) + ",\"event_types\":[\"ruf\"]"},
    };
    std::string geraet = "{";
    paar(geraet, "name", name);
    paar(geraet, "model", "Teilnehmer " + a);
    paar(geraet, "via_device", ha_empfaenger_id(e));
    geraet += ",\"identifiers\":[" + json_text(id) + "]}";
    return "{\"device\":" + geraet + ",\"origin\":" + herkunft()
           + ",\"components\":" + bauteile(id, teile, sizeof teile / sizeof *teile)
           + ",\"state_topic\":" + json_text(teilnehmer_thema(e, adresse))
           + ",\"availability_topic\":" + json_text(thema(e, STATUS)) + ",\"qos\":1}";
}
