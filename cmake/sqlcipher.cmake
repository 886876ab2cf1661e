# SQLCipher built from its amalgamation (fetched by scripts/setup), with OpenSSL as its crypto provider.
# Its own logging is compiled out: the program keeps no log, and a wrong key is reported as WrongKey.
set(QB_SQLCIPHER_DIR "${QB_DEPS_DIR}/sqlcipher-amalgamation")
if(NOT EXISTS "${QB_SQLCIPHER_DIR}/sqlite3.c")
  message(FATAL_ERROR "SQLCipher amalgamation not found in ${QB_SQLCIPHER_DIR}; run scripts/setup")
endif()

add_library(sqlcipher STATIC "${QB_SQLCIPHER_DIR}/sqlite3.c")
target_include_directories(sqlcipher SYSTEM PUBLIC "${QB_SQLCIPHER_DIR}")
target_compile_definitions(sqlcipher
  PRIVATE
    SQLITE_TEMP_STORE=2
    SQLITE_EXTRA_INIT=sqlcipher_extra_init
    SQLITE_EXTRA_SHUTDOWN=sqlcipher_extra_shutdown
    SQLITE_THREADSAFE=1
    HAVE_USLEEP=1
    HAVE_STDINT_H=1
    _GNU_SOURCE
    SQLITE_DQS=0
    # The database, its logs and every backup are made readable by this user only, whatever the umask.
    SQLITE_DEFAULT_FILE_PERMISSIONS=0600
    SQLCIPHER_OMIT_LOG
  PUBLIC
    SQLITE_HAS_CODEC
    SQLCIPHER_CRYPTO_OPENSSL)
target_compile_options(sqlcipher PRIVATE -w)
target_link_libraries(sqlcipher PUBLIC OpenSSL::Crypto)
if(NOT WIN32)
  target_link_libraries(sqlcipher PUBLIC ${CMAKE_DL_LIBS} pthread m)
endif()
set_target_properties(sqlcipher PROPERTIES AUTOMOC OFF AUTORCC OFF)
