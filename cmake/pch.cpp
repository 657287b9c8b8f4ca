// The one source of each shared precompiled header target (cmake/Pch.cmake).
