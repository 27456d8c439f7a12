# hv_add_version_block(TARGET DESCRIPTION <text> ORIGINAL <file name>)
# Generates our version block from the project version and links it into
# TARGET's ELF section .hv_version, where the version reader finds it.
set(HV_COMPANY_NAME "Hourvane Project")
set(HV_COPYRIGHT "Copyright (C) 2026 Hourvane Project")

function(hv_add_version_block target)
  cmake_parse_arguments(ARG "" "DESCRIPTION;ORIGINAL;PRODUCT" "" ${ARGN})
  if(NOT ARG_PRODUCT)
    set(ARG_PRODUCT "${PROJECT_NAME}")
  endif()
  set(out "${CMAKE_CURRENT_BINARY_DIR}/${target}_version_block.cpp")
  add_custom_command(
    OUTPUT "${out}"
    COMMAND hv_mkverblock "${out}" "${PROJECT_VERSION}"
            "CompanyName=${HV_COMPANY_NAME}"
            "FileDescription=${ARG_DESCRIPTION}"
            "FileVersion=${PROJECT_VERSION}"
            "InternalName=${target}"
            "LegalCopyright=${HV_COPYRIGHT}"
            "OriginalFilename=${ARG_ORIGINAL}"
            "ProductName=${ARG_PRODUCT}"
            "ProductVersion=${PROJECT_VERSION}"
    DEPENDS hv_mkverblock
    COMMENT "Version block of ${target}"
    VERBATIM)
  target_sources(${target} PRIVATE "${out}")
endfunction()
