# Where an installation for every user puts the program and what it reads,
# relative to the installation prefix (/usr for the Debian package). The
# program finds its information and resources from its own folder by these
# two, so they are compiled into it (Sources/Platform/Bundle/bundle.cpp).
set(TOLV_INSTALL_PROGRAM_DIR "lib/tolvtype")
set(TOLV_INSTALL_DATA_DIR "share/tolvtype")
