# The credential tests that need a Secret Service (or its absence) run under a private session
# bus made by tests/shell/secret_service_env.sh; run plainly, they skip themselves.
if(NOT DEFINED BUILD_TESTING OR BUILD_TESTING)
  foreach(mode keyring none nobus mutebus silent prompting)
    add_test(NAME credentials_secret_service_${mode}
             COMMAND ${CMAKE_SOURCE_DIR}/tests/shell/secret_service_env.sh ${mode}
                     $<TARGET_FILE:test_shell> --gtest_filter=CredentialsSecretService.*)
    set_tests_properties(credentials_secret_service_${mode} PROPERTIES TIMEOUT 120)
  endforeach()
endif()
