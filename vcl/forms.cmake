target_sources(vcl PRIVATE Stub.cpp)
