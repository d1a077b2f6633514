wine_gtest(smoke_test SOURCES ${CMAKE_CURRENT_LIST_DIR}/smoke_test.cpp)
