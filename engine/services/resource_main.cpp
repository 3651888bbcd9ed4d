/*
 * Constructs a named resource object; the destructor runs only the base Unload.
 */
#include "engine/services/resource_main.h"

KEXResource::KEXResource(KEXObject* parent, const std::string& objectName, TBuildSite site)
    : KEXObject(parent, objectName, ConstructorSite(site)) {}

KEXResource::~KEXResource() { KEXResource::Unload(); }
