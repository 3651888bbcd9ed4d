#include "engine/services/resource_main.h"

KEXResource::KEXResource(KEXObject* parent, const std::string& objectName) : KEXObject(parent, objectName) {}

KEXResource::~KEXResource() { KEXResource::Unload(); }
