# Signing of the files shipped with the program.
#
# Each build tree makes its own RSA key pair (4096 bits) once, with the openssl command-line tool. The private key
# stays in <build>/signing/ (mode 0600, never installed, never in the source tree); the public key is installed as
# PEM in the runtime tree's data folder (CORVANA_SIGNING_KEY_FILE), where the program reads it. Every signed file is
# copied to its destination folder next to its ".sig": the Base64 text of the RSA SHA-256 (PKCS #1 v1.5) signature
# over the file's bytes, in lines of 64 characters ended by line feeds.
#
# corvana_sign_files(<target> FILES <file>... [DESTINATION <folder>])
#   Makes the target <target> (part of the default build) that copies each file (relative names are taken from the
#   calling folder) into DESTINATION (default: the runtime tree's data folder) and writes <name>.sig beside it.
include_guard(GLOBAL)

find_program(CORVANA_OPENSSL_PROGRAM openssl REQUIRED)

set(CORVANA_SIGNING_DIR "${CMAKE_BINARY_DIR}/signing")
set(CORVANA_SIGNING_PRIVATE_KEY "${CORVANA_SIGNING_DIR}/private_key.pem")
# The name must match kSignatureKeyFileName (network/signature.h).
set(CORVANA_SIGNING_KEY_FILE "${CORVANA_RUNTIME_DIR}/data/signature_key.pem")

add_custom_command(
    OUTPUT "${CORVANA_SIGNING_PRIVATE_KEY}"
    COMMAND "${CMAKE_COMMAND}" -E make_directory "${CORVANA_SIGNING_DIR}"
    COMMAND "${CORVANA_OPENSSL_PROGRAM}" genpkey -quiet -algorithm RSA -pkeyopt rsa_keygen_bits:4096
            -out "${CORVANA_SIGNING_PRIVATE_KEY}"
    COMMENT "Making the signing key pair of this build tree"
    VERBATIM)
add_custom_command(
    OUTPUT "${CORVANA_SIGNING_KEY_FILE}"
    COMMAND "${CMAKE_COMMAND}" -E make_directory "${CORVANA_RUNTIME_DIR}/data"
    COMMAND "${CORVANA_OPENSSL_PROGRAM}" pkey -in "${CORVANA_SIGNING_PRIVATE_KEY}" -pubout
            -out "${CORVANA_SIGNING_KEY_FILE}"
    DEPENDS "${CORVANA_SIGNING_PRIVATE_KEY}"
    COMMENT "Installing the public signing key"
    VERBATIM)
add_custom_target(corvana_signing_key ALL DEPENDS "${CORVANA_SIGNING_PRIVATE_KEY}" "${CORVANA_SIGNING_KEY_FILE}")

function(corvana_sign_files target)
    cmake_parse_arguments(ARG "" "DESTINATION" "FILES" ${ARGN})
    if(NOT ARG_FILES)
        message(FATAL_ERROR "corvana_sign_files(${target}): no FILES given")
    endif()
    if(NOT ARG_DESTINATION)
        set(ARG_DESTINATION "${CORVANA_RUNTIME_DIR}/data")
    endif()
    set(outputs)
    foreach(file IN LISTS ARG_FILES)
        get_filename_component(source "${file}" ABSOLUTE BASE_DIR "${CMAKE_CURRENT_SOURCE_DIR}")
        get_filename_component(name "${source}" NAME)
        set(copy "${ARG_DESTINATION}/${name}")
        set(raw "${CORVANA_SIGNING_DIR}/${target}/${name}.bin")
        add_custom_command(
            OUTPUT "${copy}" "${copy}.sig"
            COMMAND "${CMAKE_COMMAND}" -E make_directory "${ARG_DESTINATION}" "${CORVANA_SIGNING_DIR}/${target}"
            COMMAND "${CMAKE_COMMAND}" -E copy "${source}" "${copy}"
            COMMAND "${CORVANA_OPENSSL_PROGRAM}" dgst -sha256 -sign "${CORVANA_SIGNING_PRIVATE_KEY}" -out "${raw}"
                    "${copy}"
            COMMAND "${CORVANA_OPENSSL_PROGRAM}" base64 -in "${raw}" -out "${copy}.sig"
            COMMAND "${CMAKE_COMMAND}" -E remove "${raw}"
            DEPENDS "${source}" "${CORVANA_SIGNING_PRIVATE_KEY}"
            COMMENT "Signing ${name}"
            VERBATIM)
        list(APPEND outputs "${copy}" "${copy}.sig")
    endforeach()
    add_custom_target(${target} ALL DEPENDS ${outputs})
    add_dependencies(${target} corvana_signing_key)
endfunction()
