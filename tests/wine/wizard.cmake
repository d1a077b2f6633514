# The wizard's Windows side under Wine: the forms layer with the real layout
# and the program's images.
wine_gtest(wizard_forms_test
    SOURCES ${CMAKE_CURRENT_LIST_DIR}/wizard/Win32FormTest.cpp
            ${PROJECT_SOURCE_DIR}/win32/setupclient/setupclient.rc
    LIBS win32_forms client_wizard_parts)
target_include_directories(wizard_forms_test PRIVATE ${PROJECT_SOURCE_DIR}/win32/setupclient)
