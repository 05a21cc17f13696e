#!/bin/sh
# Runs a Windows program under Wine for the same user as a run of the Linux
# build. Wine makes the Windows user locale from LC_ALL, else LC_MESSAGES,
# else LANG; the program on Linux takes its locale from LC_ALL, LC_TIME,
# LANG, and LC_MESSAGES only for the system's texts. LC_MESSAGES is left
# out here, so that both take the same locale. The locales Wine reads come
# from TABWERK_WINE_LOCPATH, which the Linux build's runs never see.
unset LC_MESSAGES
LOCPATH=$TABWERK_WINE_LOCPATH exec /usr/lib/wine/wine64 "$@"
