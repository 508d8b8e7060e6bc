#pragma once
// The toolkit's own texts in German: its stock buttons ("Abbrechen") and the
// names of keys ("Strg+T"), from its catalogue where one is installed
// (Debian's wx3.2-i18n; on Windows beside the program). Without a catalogue
// they stay the toolkit's English. Before the first window is made.
void toolkit_texte_deutsch();
