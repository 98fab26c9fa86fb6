# Code signing of the programs the build makes.
#
# A release names its signer with VX_SIGNING_CERT and VX_SIGNING_KEY (PEM files; VX_SIGNING_CHAIN for
# certificates between the signer and the root) and the root its programs trust for updates with
# VX_VENDOR_ROOT, and VX_SIGNING_TSA the time-stamping authority whose stamp keeps the signature valid
# after the certificate expires. Without a signer the build signs with a throw-away one that it makes in the build tree
# (pki/); the tests and the demo platform use that one too. Its keys are never committed.
set(VX_SIGNING_CERT "" CACHE FILEPATH "Signer certificate (PEM) for the program; empty: the throw-away signer")
set(VX_SIGNING_KEY "" CACHE FILEPATH "Signer private key (PEM)")
set(VX_SIGNING_CHAIN "" CACHE FILEPATH "Further certificates (PEM) to carry in the signature")
set(VX_VENDOR_ROOT "" CACHE FILEPATH "Root certificate(s) (PEM) built into the program and trusted for updates")
set(VX_SIGNING_TSA "" CACHE STRING "Address of an RFC 3161 time-stamping authority for the release signature")

set(VX_TEST_PKI_DIR ${PROJECT_BINARY_DIR}/pki)
set(VX_TEST_PKI_FILES "")
foreach(name root trust crl crl-expired crl-before-revocation signer renewed lapsed other expired revoked tls tsa
    intermediate chained)
  list(APPEND VX_TEST_PKI_FILES ${VX_TEST_PKI_DIR}/${name}.pem)
endforeach()
list(APPEND VX_TEST_PKI_FILES ${VX_TEST_PKI_DIR}/crl.der ${VX_TEST_PKI_DIR}/root.der ${VX_TEST_PKI_DIR}/signer.der
  ${VX_TEST_PKI_DIR}/intermediate-crl.der)
add_custom_command(
  OUTPUT ${VX_TEST_PKI_FILES}
  COMMAND bash ${PROJECT_SOURCE_DIR}/tools/sign/make-test-pki.sh ${VX_TEST_PKI_DIR}
  DEPENDS ${PROJECT_SOURCE_DIR}/tools/sign/make-test-pki.sh
  COMMENT "Making the throw-away signing keys")
add_custom_target(vx_test_pki DEPENDS ${VX_TEST_PKI_FILES})

# vx_sign_target(<target> [SIGNER <name of a throw-away signer>]): signs the target's file after every link,
# with the release signer when one is set, else with the throw-away signer (default "signer").
function(vx_sign_target target)
  cmake_parse_arguments(ARG "" "SIGNER" "" ${ARGN})
  if(VX_SIGNING_CERT AND NOT ARG_SIGNER)
    set(material --cert ${VX_SIGNING_CERT} --key ${VX_SIGNING_KEY})
    if(VX_SIGNING_CHAIN)
      list(APPEND material --chain ${VX_SIGNING_CHAIN})
    endif()
    if(VX_SIGNING_TSA)
      list(APPEND material --tsa ${VX_SIGNING_TSA})
    endif()
  else()
    if(NOT ARG_SIGNER)
      set(ARG_SIGNER signer)
    endif()
    set(material --cert ${VX_TEST_PKI_DIR}/${ARG_SIGNER}.pem --key ${VX_TEST_PKI_DIR}/${ARG_SIGNER}.key)
  endif()
  add_custom_command(TARGET ${target} POST_BUILD
    COMMAND $<TARGET_FILE:vx-sign> sign ${material} $<TARGET_FILE:${target}>
    VERBATIM)
  # A new certificate (a throw-away PKI made again, a renewed release signer) links and signs again.
  list(GET material 1 certificate)
  set_property(TARGET ${target} APPEND PROPERTY LINK_DEPENDS ${certificate})
  add_dependencies(${target} vx-sign vx_test_pki)
endfunction()

# vx_signed_copy(<output> <input> <throw-away signer> [CRLS <PEM file of the PKI>] <file or target it depends
# on>...): a signed copy, carrying the revocation lists of CRLS in its signature when given.
function(vx_signed_copy output input signer)
  cmake_parse_arguments(ARG "" "CRLS" "" ${ARGN})
  set(crls "")
  if(ARG_CRLS)
    set(crls --crls ${VX_TEST_PKI_DIR}/${ARG_CRLS})
    list(APPEND ARG_UNPARSED_ARGUMENTS ${VX_TEST_PKI_DIR}/${ARG_CRLS})
  endif()
  add_custom_command(
    OUTPUT ${output}
    COMMAND $<TARGET_FILE:vx-sign> sign --cert ${VX_TEST_PKI_DIR}/${signer}.pem
            --key ${VX_TEST_PKI_DIR}/${signer}.key ${crls} ${input} ${output}
    DEPENDS ${ARG_UNPARSED_ARGUMENTS} vx-sign ${VX_TEST_PKI_DIR}/${signer}.pem
    VERBATIM)
endfunction()
