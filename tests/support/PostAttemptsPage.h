#pragma once
// A page that tries each way a browser page can send a form field to an address
// (an image, a no-cors post, a posted form, a fetch) and records how each
// ended in `outcomes`: the page a test serves to see which of them reach a
// port of the till.

namespace test_support {

inline const char* postAttemptsPage()
{
    return R"(<!DOCTYPE html><html><head><meta charset="utf-8"></head><body><script>
window.outcomes = [];
function finish(what) { outcomes.push(String(what)); }
function formBody(field, value) { return field + '=' + encodeURIComponent(value); }
function viaImage(url, field, value) {
  const image = new Image();
  image.onload = image.onerror = () => finish('image done');
  image.src = url + '?' + formBody(field, value);
}
function viaNoCorsFetch(url, field, value) {
  fetch(url, {method: 'POST', mode: 'no-cors', headers: {'Content-Type': 'application/x-www-form-urlencoded'},
              body: formBody(field, value)})
    .then(() => finish('fetch done'), () => finish('fetch failed'));
}
function viaForm(url, field, value) {
  const frame = document.createElement('iframe');
  frame.name = 'sink';
  document.body.appendChild(frame);
  frame.onload = () => finish('form done');
  const form = document.createElement('form');
  form.method = 'POST';
  form.action = url;
  form.target = 'sink';
  const input = document.createElement('input');
  input.name = field;
  input.value = value;
  form.appendChild(input);
  document.body.appendChild(form);
  form.submit();
}
// With a token, sent as the local command server's X-Till-Token header.
function viaFetch(url, field, value, token) {
  const headers = {'Content-Type': 'application/x-www-form-urlencoded'};
  if (token) headers['X-Till-Token'] = token;
  fetch(url, {method: 'POST', headers: headers, body: formBody(field, value)})
    .then(reply => reply.text()).then(finish, () => finish('fetch failed'));
}
</script></body></html>)";
}

}  // namespace test_support
