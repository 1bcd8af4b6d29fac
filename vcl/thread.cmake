target_sources(vcl PRIVATE Thread.cpp)
