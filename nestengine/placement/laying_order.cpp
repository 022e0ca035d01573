/*
 * laying_order.cpp: allocation and release of a laying order.
 */
#include "nestengine/placement/laying_order.h"

#include "nestengine/foundation/engine_alloc.h"

int32_t laying_order_free(LayingOrderList *p) {
  if (!p) return 0;
  ne_free(p->entry);
  ne_free(p->angle);
  ne_free(p->flip);
  ne_free(p->lr_choice);
  ne_free(p->y_choice);
  p->entry = p->flip = p->lr_choice = p->y_choice = nullptr;
  p->angle = nullptr;
  p->count = 0;
  return 0;
}

int32_t laying_order_alloc(LayingOrderList *p, int32_t n) {
  if (!p) return 9;
  laying_order_free(p);
  size_t nElems = n > 0 ? (size_t)n : 1;
  p->entry = (int32_t *)ne_calloc(nElems, sizeof(int32_t));
  p->angle = (double *)ne_calloc(nElems, sizeof(double));
  p->flip = (int32_t *)ne_calloc(nElems, sizeof(int32_t));
  p->lr_choice = (int32_t *)ne_calloc(nElems, sizeof(int32_t));
  p->y_choice = (int32_t *)ne_calloc(nElems, sizeof(int32_t));
  if (!p->entry || !p->angle || !p->flip || !p->lr_choice || !p->y_choice) {
    laying_order_free(p);
    return 99;
  }
  p->count = n > 0 ? n : 0;
  return 0;
}
