#pragma once

#include <vector>

class Integration;

// The integration kinds by Type: the name the pages show, the kind's own
// element and the constructor the list uses for an element of that Type.
struct IntegrationKindInfo
{
    int type;
    const char *typeName;
    const char *element;
    Integration *(*create)();
};

// In Type order 0 to 7.
std::vector<IntegrationKindInfo> const &integrationKindInfos();
// Null for a Type that names no kind.
IntegrationKindInfo const *integrationKindInfo(int type);
