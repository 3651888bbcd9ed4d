/*
 * Builds and owns the model engine's pool: the constructor creates a GLModel for every slot plus
 * ExtraModel, and the destructor deletes them all. StartUp must follow construction, since it
 * resets each record before logging.
 */
#include "engine/gl/gl_model.h"

#include "engine/core/kex_console.h"
#include "engine/core/kex_main.h"

GLModel::GLModel(KEXObject* parent) : KEXObject(parent, "KEX GL Model") {}

void GLModel::Reset() {
  Materials.clear();
  Attachments.clear();
  Settings = {};
}

GLModelEngine::GLModelEngine(KEXObject* parent) : KEXObject(parent, "KEX GL Model Engine") {
  for (GLModel*& model : Models) model = new GLModel(this);
  ExtraModel = new GLModel(this);
}

GLModelEngine::~GLModelEngine() {
  for (GLModel*& model : Models) {
    delete model;
    model = nullptr;
  }
  delete ExtraModel;
  ExtraModel = nullptr;
}

void GLModelEngine::StartUp() {
  for (GLModel* model : Models) model->Reset();
  ExtraModel->Reset();
  KEXEngine::Current()->Console->AddLine("KEX GL: Model Engine initialized!");
}
