# The vendor's root certificate, trusted for updates besides the system's roots, when the build names one.
if(VX_VENDOR_ROOT)
  configure_file(${VX_VENDOR_ROOT} ${CMAKE_CURRENT_BINARY_DIR}/vendor-root.pem COPYONLY)
  vx_bundle(CERT/vendor-root vendor-root.pem GENERATED)
endif()
