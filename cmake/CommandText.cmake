# cmake -DIN=<plain text> -DOUT=<text> -DHOURVANE=<path> -DUPDATER=<path> -P CommandText.cmake
# Puts the programs' paths in place of their marks; every other byte stays.
file(READ "${IN}" text)
string(REPLACE "@HOURVANE_PATH@" "${HOURVANE}" text "${text}")
string(REPLACE "@VANTAUPDATER_PATH@" "${UPDATER}" text "${text}")
file(WRITE "${OUT}" "${text}")
