/*
 * Encrypts the password with DPAPI for the current user and keeps the result in one registry value
 * below HKEY_CURRENT_USER; reading takes the same steps backwards. The two functions share only
 * the names of key and value, no state in memory. A value that is absent, of another type or not
 * decryptable reads as none.
 */
#include "broker/passwort.h"

#include <windows.h>
#include <wincrypt.h>

#include "common/programm.h"

namespace {

// Beside the other settings, as bytes only the same user on the same machine can read.
const wchar_t* const SCHLUESSEL = L"Software\\" ZEV_PRODUKT "\\Broker";
const wchar_t* const WERT = L"PasswortGeschuetzt";

} // namespace

bool passwort_ablegen(const std::string& passwort)
{
    // Clearing twice succeeds: a value or key that is already gone counts as removed.
    if (passwort.empty()) {
        const LSTATUS rc = RegDeleteKeyValueW(HKEY_CURRENT_USER, SCHLUESSEL, WERT);
        return rc == ERROR_SUCCESS || rc == ERROR_FILE_NOT_FOUND;
    }
    DATA_BLOB klar{DWORD(passwort.size()), reinterpret_cast<BYTE*>(const_cast<char*>(passwort.data()))};
    DATA_BLOB geschuetzt{};
    // With UI forbidden the call fails instead of prompting. The system allocates the output, so
    // LocalFree must follow on success, whether or not the registry takes it.
    if (!CryptProtectData(&klar, L"" ZEV_PRODUKT ": Broker-Passwort", nullptr, nullptr, nullptr,
                          CRYPTPROTECT_UI_FORBIDDEN, &geschuetzt))
        return false;
    HKEY k = nullptr;
    bool gut = RegCreateKeyExW(HKEY_CURRENT_USER, SCHLUESSEL, 0, nullptr, 0, KEY_SET_VALUE, nullptr, &k, nullptr)
               == ERROR_SUCCESS;
    if (gut) {
        gut = RegSetValueExW(k, WERT, 0, REG_BINARY, geschuetzt.pbData, geschuetzt.cbData) == ERROR_SUCCESS;
        RegCloseKey(k);
    }
    LocalFree(geschuetzt.pbData);
    return gut;
}

std::optional<std::string> passwort_holen()
{
    DWORD n = 0;
    // Asks for the size alone; a type other than REG_BINARY already fails here.
    if (RegGetValueW(HKEY_CURRENT_USER, SCHLUESSEL, WERT, RRF_RT_REG_BINARY, nullptr, nullptr, &n) != ERROR_SUCCESS)
        return std::nullopt;
    std::string bytes(n, '\0');
    if (RegGetValueW(HKEY_CURRENT_USER, SCHLUESSEL, WERT, RRF_RT_REG_BINARY, nullptr, bytes.data(), &n)
        != ERROR_SUCCESS)
        return std::nullopt;
    // The second call set n to the bytes it copied.
    DATA_BLOB geschuetzt{n, reinterpret_cast<BYTE*>(bytes.data())};
    DATA_BLOB klar{};
    if (!CryptUnprotectData(&geschuetzt, nullptr, nullptr, nullptr, nullptr, CRYPTPROTECT_UI_FORBIDDEN, &klar))
        return std::nullopt;
    std::string passwort(reinterpret_cast<const char*>(klar.pbData), klar.cbData);
    SecureZeroMemory(klar.pbData, klar.cbData);
    LocalFree(klar.pbData);
    return passwort;
}
